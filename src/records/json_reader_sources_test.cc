// The reader on its sources (pieces, descriptors, read errors) and the lean
// decoding the tool uses.
#include "records/json_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/json_reader_testing.h"

namespace capacity::records {
namespace {

using namespace testing;

TEST(JsonReader, StopsReadingOnceTheFirstValueIsComplete) {
  // The top-level values here are an object, an object after whitespace, and null. The last two
  // documents add escapes, a surrogate pair, a negative exponent and an unknown key holding every
  // value type.
  const char* docs[] = {
      "{}",
      " \n{ }",
      "null",
      R"({"payload":{"year":2024,"users":[{"name":"x\u00e9","roles":[1,22]}]}})",
      R"({"x":[1,-2.5e3,{"b":"\ud83d\ude00"},true,null],"payload":{"month":12}})",
  };
  for (const char* doc : docs) {
    for (size_t chunk = 1; chunk <= 4; ++chunk) {
      InputEnvelope env;
      EXPECT_EQ(decodeEnvelope(pieces(doc, chunk, AtEnd::MustNotBeAsked), env), kDecoded)
          << doc << " in pieces of " << chunk;
    }
  }
  // The same holds when more text is already waiting after the value.
  InputEnvelope env;
  // Two documents arrive in one 64-byte piece. Only the first is decoded, so Year is 7, and the
  // second is never parsed even though it is already at hand.
  EXPECT_EQ(decodeEnvelope(pieces("{\"payload\":{\"year\":7}} {\"payload\":{\"year\":8}}", 64,
                                  AtEnd::MustNotBeAsked),
                           env),
            kDecoded);
  EXPECT_EQ(env.Payload.Year, 7);
}

TEST(JsonReader, ReadErrorsFail) {
  // Builds a source that hands out its prefix on the first call and returns -1 on every later
  // call. An empty prefix fails on the very first call.
  auto failingAfter = [](std::string prefix) {
    // The flag sits behind a shared pointer, so every copy of the callable sees that the prefix
    // was already served.
    auto served = std::make_shared<bool>(false);
    return ByteSource([prefix = std::move(prefix), served](char* buf, size_t n) -> ssize_t {
      if (*served || prefix.empty()) return -1;
      *served = true;
      const size_t take = std::min(n, prefix.size());
      std::copy_n(prefix.data(), take, buf);
      return static_cast<ssize_t>(take);
    });
  };
  // Every prefix ends before a first value is complete: nothing, whitespace only, an object cut
  // after a key, and a cut literal. A read error there fails the decode even after whitespace
  // alone, where a plain end of input would give NoInput.
  for (const char* prefix : {"", "  \n", "{\"payload\":", "nu"}) {
    InputEnvelope env;
    EXPECT_EQ(decodeEnvelope(failingAfter(prefix), env), kFailed) << prefix;
  }
}

// A source over a file descriptor, read(2) as it is.
ByteSource fdSource(int fd) {
  // The result of read(2), including -1 with errno set, goes to the decoder unchanged.
  return [fd](char* buf, size_t n) { return ::read(fd, buf, n); };
}

TEST(JsonReader, ReadsFileDescriptorsInChunks) {
  // A pipe whose writer stays open: the value is there, nothing more comes.
  // The read end does not block, so asking for more shows up as a read error.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  const std::string doc = R"({"payload":{"year":2024,"month":5}})";
  ASSERT_EQ(write(fds[1], doc.data(), doc.size()), static_cast<ssize_t>(doc.size()));
  InputEnvelope env;
  // Decoded, not Failed, means no read followed the closing brace, since such a read would have
  // met the empty pipe.
  EXPECT_EQ(decodeEnvelope(fdSource(fds[0]), env), kDecoded);
  EXPECT_EQ(env.Payload.Month, 5);
  close(fds[0]);
  close(fds[1]);

  // A file far larger than one chunk.
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // About 200 KB of string sits under the unknown key "skip", followed by 20,000 users. Each name
  // holds a two-byte UTF-8 é and each user's only role is its index, so values and multibyte
  // characters cross many read boundaries.
  std::string big = "{\"skip\":\"" + std::string(200000, 'z') + "\",\"payload\":{\"users\":[";
  for (int i = 0; i < 20000; ++i) {
    big += (i ? "," : "") + std::string("{\"name\":\"caf\xC3\xA9\",\"roles\":[") +
           std::to_string(i) + "]}";
  }
  big += "]}}";
  ASSERT_EQ(std::fwrite(big.data(), 1, big.size(), file), big.size());
  // Flushing moves the stdio buffer into the file before the descriptor is read. The seek rewinds
  // the offset that the write left at the end.
  ASSERT_EQ(std::fflush(file), 0);
  ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
  InputEnvelope fromFile;
  EXPECT_EQ(decodeEnvelope(fdSource(fileno(file)), fromFile), kDecoded);
  // The last user and one in the middle check that elements far into the stream keep their roles
  // and their multibyte names.
  ASSERT_EQ(fromFile.Payload.Users.size(), 20000u);
  EXPECT_EQ(fromFile.Payload.Users[19999].Roles, std::vector<int64_t>{19999});
  EXPECT_EQ(fromFile.Payload.Users[12345].Name, "caf\xC3\xA9");
  std::fclose(file);

  // read(2) fails: the error says so, with the errno it left.
  InputEnvelope none;
  json::Error error;
  // Descriptor -1 makes read(2) fail with EBADF, and the error must carry that as readErrno.
  EXPECT_EQ(decodeEnvelope(fdSource(-1), none, Keep::AllFields, &error), kFailed);
  EXPECT_EQ(error.kind, json::ErrorKind::ReadError);
  EXPECT_EQ(error.readErrno, EBADF);
}

TEST(JsonReader, AReadErrorCarriesTheErrnoOfTheFailedReadWhateverComesAfter) {
  // The source fails with EIO after a prefix; errno is changed afterwards, as
  // any later call may do: the error keeps what the read left.
  auto served = std::make_shared<bool>(false);
  // The first call copies the 11 bytes of an unfinished envelope whatever n is. Every later call
  // sets errno to EIO and returns -1.
  const ByteSource source = [served](char* buf, size_t) -> ssize_t {
    if (*served) {
      errno = EIO;
      return -1;
    }
    *served = true;
    std::copy_n("{\"payload\":", 11, buf);
    return 11;
  };
  InputEnvelope env;
  json::Error error;
  ASSERT_EQ(decodeEnvelope(source, env, Keep::AllFields, &error), kFailed);
  errno = ENOENT;
  EXPECT_EQ(error.kind, json::ErrorKind::ReadError);
  // The offset is 11, the count of bytes served before the failed read, which is where the next
  // byte would have stood.
  EXPECT_EQ(error.offset, 11u);
  EXPECT_EQ(error.readErrno, EIO);

  // The end of the input is no read error and carries no errno.
  json::Error ended;
  ASSERT_EQ(decodeEnvelopeFromBytes("{\"payload\":", env, Keep::AllFields, &ended), kFailed);
  EXPECT_EQ(ended.kind, json::ErrorKind::EndOfInput);
  EXPECT_EQ(ended.readErrno, 0);
}

// What a decode keeps when only the assessed fields are asked for: the users
// (from Users and the roster, in order) as roles and hours, the rest of the
// envelope without the fields the assessment never reads.
std::string assessedDump(const InputEnvelope& e) {
  // Works on a copy. The lean decode keeps users in the roster and the full decode keeps them in
  // Users, so both are brought to one list before dumping.
  InputEnvelope copy = e;
  Payload& p = copy.Payload;
  std::vector<User> users;
  // Users from Users come first, stripped of id and name, keeping only roles and weekly hours.
  for (const User& u : p.Users) users.push_back({0, "", u.Roles, u.RequiredHoursPerWeek});
  // Then each roster entry i becomes a user built from its slice of the flat role list and from
  // hours[i].
  for (size_t i = 0; i < rosterSize(p.Roster); ++i) {
    User u;
    const std::span<const int64_t> roles = rolesOf(p.Roster, i);
    u.Roles.assign(roles.begin(), roles.end());
    u.RequiredHoursPerWeek = p.Roster.hours[i];
    users.push_back(u);
  }
  p.Users = users;
  p.Roster = {};  // moved into Users above
  // These fields are zeroed on both sides, so a decode that keeps them and one that leaves them
  // out dump alike.
  copy.UserID = 0;
  p.DepartmentID = 0;
  for (ShiftTemplate& t : p.ShiftTemplates) {
    t.ZstMaxWorkers = 0;
    t.ZstPriority = 0;
    t.DepartmentIds.clear();
  }
  return dump(copy);
}

TEST(JsonReader, NullListElementsAreAllZeroRecordsAndKeepEarlierNumbers) {
  // Each document decodes like the plain one beside it, keeping every field
  // and keeping only the assessed ones (where the first "users" list goes to
  // the roster and a later one is decoded over it).
  struct Case {
    const char* what;
    std::string doc;
    std::string sameAs;
  } cases[] = {
      {"a null user over an earlier user is a user with no roles and no hours",
       R"({"payload":{"users":[{"name":"a","roles":[7],"required_hours_per_week":10},)"
       R"({"name":"b","roles":[7],"required_hours_per_week":20}],"users":[{"roles":[7]},null]}})",
       R"({"payload":{"users":[{"name":"a","roles":[7],"required_hours_per_week":10},{}]}})"},
      {"a null template over an earlier template is an all-zero template",
       R"({"payload":{"shift_templates":[{"zst_id":1,"zst_name":"x","zst_start_time":"08:00",)"
       R"("zst_holiday_mode":true,"zst_parent_template_id":4,"holiday_ids":[1],)"
       R"("zst_must_have_roles":[{"role_id":1,"count":2}]},{"zst_id":2}],)"
       R"("shift_templates":[null,{"zst_name":"y"}]}})",
       R"({"payload":{"shift_templates":[{},{"zst_id":2,"zst_name":"y"}]}})"},
      {"a null holiday over an earlier holiday is an all-zero holiday",
       R"({"payload":{"holidays":[{"id":3,"calculation_type":"easter_relative","easter_offset":1}],)"
       R"("holidays":[null,{"id":4}]}})",
       R"({"payload":{"holidays":[{},{"id":4}]}})"},
      {"a null must-have entry over an earlier one is role 0 with count 0",
       R"({"payload":{"shift_templates":[{"zst_must_have_roles":[{"role_id":1,"count":2},)"
       R"({"role_id":2,"count":1}],"zst_must_have_roles":[null,{"count":5}]}]}})",
       R"({"payload":{"shift_templates":[{"zst_must_have_roles":[{},{"role_id":2,"count":5}]}]}})"},
      {"a null nice-to-have entry over an earlier one is role 0 with count 0",
       R"({"payload":{"shift_templates":[{"zst_nice_to_have_roles":[{"role_id":1,"count":2}]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[null]}]}})",
       R"({"payload":{"shift_templates":[{"zst_nice_to_have_roles":[{}]}]}})"},
      {"null elements of a fresh list are all-zero records",
       R"({"payload":{"users":[null,{"name":"b","roles":[1]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[null]}],"holidays":[null]}})",
       R"({"payload":{"users":[{},{"name":"b","roles":[1]}],)"
       R"("shift_templates":[{"zst_nice_to_have_roles":[{}]}],"holidays":[{}]}})"},
      {"a list after the null element's list decodes over the all-zero record",
       R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":9}],"users":[null],)"
       R"("users":[{"name":"c"}]}})",
       R"({"payload":{"users":[{"name":"c"}]}})"},
      {"an object element over an earlier one keeps the members it leaves out",
       R"({"payload":{"holidays":[{"id":3,"month":5}],"holidays":[{"day":9}],)"
       R"("users":[{"name":"a","roles":[1,2],"required_hours_per_week":10}],"users":[{"roles":[3]}]}})",
       R"({"payload":{"holidays":[{"id":3,"month":5,"day":9}],)"
       R"("users":[{"name":"a","roles":[3],"required_hours_per_week":10}]}})"},
      {"a null role over an earlier role keeps the number",
       R"({"payload":{"users":[{"roles":[7,8]}],"users":[{"roles":[null,null,null]}]}})",
       R"({"payload":{"users":[{"roles":[7,8,0]}]}})"},
      {"a null role in a repeated roles key keeps the number",
       R"({"payload":{"users":[{"roles":[7,8],"roles":[null,9]}]}})",
       R"({"payload":{"users":[{"roles":[7,9]}]}})"},
      {"a null holiday id over an earlier id keeps the number",
       R"({"payload":{"shift_templates":[{"holiday_ids":[4,5]}],)"
       R"("shift_templates":[{"holiday_ids":[null,6,null]}]}})",
       R"({"payload":{"shift_templates":[{"holiday_ids":[4,6,0]}]}})"},
  };
  // Take the null-role case: roles [7,8], decoded over by [null,null,null], keep 7 and 8 where
  // null meets an earlier number and give 0 for the new third element, so the result is [7,8,0]. A
  // null object element instead resets its record, as "users":[null] does before {"name":"c"}
  // fills it.
  for (const Case& c : cases) {
    // Every doc must decode, with all fields kept, to exactly what its plain counterpart decodes
    // to.
    const Decoding d = decode(c.doc);
    const Decoding plain = decode(c.sameAs);
    ASSERT_EQ(d.outcome, kDecoded) << c.what;
    ASSERT_EQ(plain.outcome, kDecoded) << c.what;
    EXPECT_EQ(dump(d.env), dump(plain.env)) << c.what;
    // Chunk 0 stands for the in-memory decode, while 1 and 3 stream the document in pieces. The
    // lean results are compared through assessedDump because their users land in the roster.
    for (size_t chunk : {0, 1, 3}) {
      InputEnvelope lean;
      const DecodeOutcome o = chunk == 0
                                  ? decodeEnvelopeFromBytes(c.doc, lean, Keep::AssessedOnly)
                                  : decodeEnvelope(pieces(c.doc, chunk), lean, Keep::AssessedOnly);
      ASSERT_EQ(o, kDecoded) << c.what;
      EXPECT_EQ(assessedDump(lean), assessedDump(plain.env))
          << c.what << ", assessed fields only, in pieces of " << chunk;
    }
  }
}

TEST(AssessedOnly, KeepsWhatTheAssessmentReadsAndChecksTheRest) {
  const std::string tmpl =
      R"({"zst_id":3,"zst_name":"Night","zst_start_time":"22:00","zst_end_time":"06:00",)"
      R"("zst_max_workers":4,"zst_priority":-1,"department_ids":[7,8],)"
      R"("zst_must_have_roles":[{"role_id":1,"count":2}]})";
  // Besides plain records, the docs hold mixed-case keys, hours written as 2e1, repeated and null
  // "users" lists, a null top level, and empty input.
  const std::vector<std::string> docs = {
      R"({"user_id":9,"payload":{"department_id":4,"year":2024,"month":3,"users":[)"
      R"({"user_id":1,"name":"Ann","roles":[1,2],"required_hours_per_week":38.5},)"
      R"({"name":"B\u00f6","roles":[],"x":{"y":[1,2]}},null,{"Roles":[5],"REQUIRED_HOURS_PER_WEEK":2e1}],)"
      R"("shift_templates":[)" + tmpl + "]}}",
      // A later "roles" key decodes over the earlier list: null keeps an element.
      R"({"payload":{"users":[{"roles":[1,2,3],"roles":[7,null]},{"roles":[4],"roles":null}]}})",
      // A second "users" list decodes over the first one's elements.
      R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":10},{"roles":[2]}],)"
      R"("users":[{"required_hours_per_week":20}]}})",
      R"({"payload":{"users":[{"roles":[1]}],"users":null,"users":[{"roles":[6]},{}]}})",
      R"({"payload":{"users":[],"users":[{"roles":[6]}]}})",
      R"({"payload":{"users":null}})",
      R"({"payload":{"shift_templates":[)" + tmpl + "," + tmpl + "]}}",
      "null",
      "",
      // Failures: the fields that are not stored are checked all the same.
      R"({"payload":{"users":[{"name":5}]}})",
      R"({"payload":{"users":[{"name":"a\x"}]}})",
      R"({"payload":{"users":[{"user_id":1.5}]}})",
      R"({"payload":{"users":[{"roles":[1,"2"]}]}})",
      R"({"payload":{"users":[{"roles":[1],"required_hours_per_week":"8"}]}})",
      R"({"payload":{"users":[{"roles":[1]},]}})",
      R"({"payload":{"users":[{"roles":[1]})",
      R"({"user_id":"1","payload":{}})",
      R"({"payload":{"department_id":true}})",
      R"({"payload":{"shift_templates":[{"department_ids":[1.0]}]}})",
      R"({"payload":{"shift_templates":[{"zst_priority":"high"}]}})",
      R"({"payload":{"shift_templates":[{"zst_max_workers":1e2}]}})",
  };
  // The full decode's outcome is the reference. The lean decode must reach it in memory and in
  // pieces of 1 and 3, and when the outcome is Decoded it must keep the same assessed fields. The
  // failing docs put a bad value in a field the lean decode does not store, such as a name of 5 or
  // a user_id of 1.5, and must fail all the same.
  for (const std::string& doc : docs) {
    InputEnvelope all;
    const DecodeOutcome expected = decodeEnvelopeFromBytes(doc, all);
    InputEnvelope lean;
    EXPECT_EQ(decodeEnvelopeFromBytes(doc, lean, Keep::AssessedOnly), expected) << doc;
    if (expected == kDecoded) {
      EXPECT_EQ(assessedDump(lean), assessedDump(all)) << doc;
    }
    for (size_t chunk : {1, 3}) {
      InputEnvelope env;
      EXPECT_EQ(decodeEnvelope(pieces(doc, chunk), env, Keep::AssessedOnly), expected) << doc;
      if (expected == kDecoded) {
        EXPECT_EQ(assessedDump(env), assessedDump(all)) << doc;
      }
    }
  }
}

TEST(AssessedOnly, UsersGoToTheRosterWithoutTheirNames) {
  const std::string doc =
      R"({"user_id":9,"payload":{"department_id":4,"users":[)"
      R"({"user_id":1,"name":"A rather long name that would need memory","roles":[3,1,3],)"
      R"("required_hours_per_week":30},{"roles":[2]},{}]}})";
  InputEnvelope env;
  ASSERT_EQ(decodeEnvelopeFromBytes(doc, env, Keep::AssessedOnly), kDecoded);
  EXPECT_TRUE(env.Payload.Users.empty());
  // The three users' roles [3,1,3], [2] and [] lie end to end in roles. rolesEnd holds each user's
  // end offset, 3, 4 and 4, so the last user owns the empty slice from 4 to 4. The repeated role 3
  // stays as written, and the missing hours of the last two users read 0.
  EXPECT_EQ(env.Payload.Roster.roles, (std::vector<int64_t>{3, 1, 3, 2}));
  EXPECT_EQ(env.Payload.Roster.rolesEnd, (std::vector<size_t>{3, 4, 4}));
  EXPECT_EQ(env.Payload.Roster.hours, (std::vector<double>{30, 0, 0}));
  // The envelope's user_id and the department_id are left at zero even though the document sets
  // both.
  EXPECT_EQ(env.UserID, 0);
  EXPECT_EQ(env.Payload.DepartmentID, 0);

  // All fields: the same users as records, the roster left empty.
  InputEnvelope all;
  ASSERT_EQ(decodeEnvelopeFromBytes(doc, all), kDecoded);
  EXPECT_TRUE(all.Payload.Roster.hours.empty());
  ASSERT_EQ(all.Payload.Users.size(), 3u);
  EXPECT_EQ(all.Payload.Users[0].Name, "A rather long name that would need memory");
}

}  // namespace
}  // namespace capacity::records
