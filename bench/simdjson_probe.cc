// The yardstick for capacity_analysis's whole-process time: a general SIMD
// JSON parser (Debian's libsimdjson-dev, On Demand API) doing the least work
// that any assessment of a department month must do. It reads standard input
// once into padded memory, then visits what the tool must visit: each user's
// roles and weekly hours, and each template's must-have and nice-to-have
// role ids and counts. It prints a checksum so that nothing is skipped. Keys
// are compared raw, without unescaping (the generated months escape none).
// It is compiled for this machine's processor (-march=native), so the On
// Demand front end runs its best kernel, not the portable fallback.
//
//   capacity_simdjson_probe < month.json
//
// No calendar, no demand, no capacity, no report: a run of the tool that
// takes at most a small multiple of this probe's time spends little beyond
// reading what it must read. Built only for the benchmarks.
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// All of standard input in one padded buffer: sized from fstat for a file,
// grown by doubling for a pipe.
bool readAll(simdjson::padded_string& buf, size_t& used) {
  struct stat st {};
  size_t cap = 1 << 16;
  if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    cap = static_cast<size_t>(st.st_size) + 1;
  }
  buf = simdjson::padded_string(cap);
  used = 0;
  for (;;) {
    if (used == buf.size()) {
      simdjson::padded_string bigger(buf.size() * 2);
      std::memcpy(bigger.data(), buf.data(), used);
      buf.swap(bigger);
    }
    const ssize_t n = read(STDIN_FILENO, buf.data() + used, buf.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return true;
}

struct Sums {
  uint64_t roles = 0;
  double hours = 0;
  uint64_t counts = 0;
};

simdjson::error_code visitRoleCounts(simdjson::ondemand::array list, Sums& sums) {
  for (auto element : list) {
    simdjson::ondemand::object rc;
    if (auto err = element.get_object().get(rc)) return err;
    for (auto field : rc) {
      simdjson::ondemand::raw_json_string key;
      if (auto err = field.key().get(key)) return err;
      int64_t v = 0;
      if (key == "role_id" || key == "count") {
        if (auto err = field.value().get_int64().get(v)) return err;
        sums.counts += static_cast<uint64_t>(v);
      }
    }
  }
  return simdjson::SUCCESS;
}

simdjson::error_code visit(simdjson::ondemand::document& doc, Sums& sums) {
  simdjson::ondemand::object payload;
  if (auto err = doc["payload"].get_object().get(payload)) return err;
  for (auto field : payload) {
    simdjson::ondemand::raw_json_string key;
    if (auto err = field.key().get(key)) return err;
    if (key == "users") {
      simdjson::ondemand::array users;
      if (auto err = field.value().get_array().get(users)) return err;
      for (auto u : users) {
        simdjson::ondemand::object user;
        if (auto err = u.get_object().get(user)) return err;
        for (auto uf : user) {
          simdjson::ondemand::raw_json_string k;
          if (auto err = uf.key().get(k)) return err;
          if (k == "roles") {
            simdjson::ondemand::array roles;
            if (auto err = uf.value().get_array().get(roles)) return err;
            for (auto r : roles) {
              int64_t id = 0;
              if (auto err = r.get_int64().get(id)) return err;
              sums.roles += static_cast<uint64_t>(id);
            }
          } else if (k == "required_hours_per_week") {
            double h = 0;
            if (auto err = uf.value().get_double().get(h)) return err;
            sums.hours += h;
          }
        }
      }
    } else if (key == "shift_templates") {
      simdjson::ondemand::array templates;
      if (auto err = field.value().get_array().get(templates)) return err;
      for (auto t : templates) {
        simdjson::ondemand::object st;
        if (auto err = t.get_object().get(st)) return err;
        for (auto tf : st) {
          simdjson::ondemand::raw_json_string k;
          if (auto err = tf.key().get(k)) return err;
          if (k == "zst_must_have_roles" || k == "zst_nice_to_have_roles") {
            simdjson::ondemand::array list;
            if (auto err = tf.value().get_array().get(list)) return err;
            if (auto err = visitRoleCounts(list, sums)) return err;
          }
        }
      }
    }
  }
  return simdjson::SUCCESS;
}

}  // namespace

int main() {
  simdjson::padded_string input;
  size_t used = 0;
  if (!readAll(input, used)) {
    std::perror("read");
    return 1;
  }
  simdjson::ondemand::parser parser;
  simdjson::ondemand::document doc;
  if (auto err = parser.iterate(input.data(), used, input.size() + simdjson::SIMDJSON_PADDING).get(doc)) {
    std::fprintf(stderr, "%s\n", simdjson::error_message(err));
    return 1;
  }
  Sums sums;
  if (auto err = visit(doc, sums)) {
    std::fprintf(stderr, "%s\n", simdjson::error_message(err));
    return 1;
  }
  std::printf("roles %llu hours %.2f counts %llu\n", static_cast<unsigned long long>(sums.roles),
              sums.hours, static_cast<unsigned long long>(sums.counts));
  return 0;
}
