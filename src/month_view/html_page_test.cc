// src/month_view: one month shown: its figures, verdict, findings, page and summary.

#include "month_view/html_page.h"

#include <gtest/gtest.h>

#include <string>

namespace capacity::view {
namespace {

// Tests of the HTML escaping. appendHtmlText must turn markup characters into references and stray
// controls into U+FFFD. printFooterStyle must keep untrusted text inside its CSS string, and
// writePage must put the source, run id and creation time into the printed footer. A last test
// builds a report of 20,000 roles and 100,000 issue texts, all carrying markup. It checks that the
// page stays under ten million bytes, holds no script or outside reference, and shows only part of
// the roles and texts.
TEST(HtmlText, MarkupCharactersBecomeReferencesControlsBecomeReplacementCharacters) {
  const struct {
    const char* what;
    std::string text;
    // html is the exact expected output: an apostrophe becomes &#39;, and each lone control, C1
    // control or cut-off UTF-8 sequence becomes the three bytes of U+FFFD.
    std::string html;
  } cases[] = {
      {"plain text", "Ward 7", "Ward 7"},
      {"markup", "<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"ampersand and quote", "a & \"b\"", "a &amp; &quot;b&quot;"},
      {"line breaks and tabs stay", "a\nb\tc\r", "a\nb\tc\r"},
      {"other controls", std::string("a\0b\x1b" "c\x7f", 6), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
      {"a C1 control", "a\xC2\x85", "a\xEF\xBF\xBD"},
      {"a byte that is not UTF-8", "a\xC3", "a\xEF\xBF\xBD"},
      {"other scripts and symbols stay", "\xE7\x97\x85 \xE2\x86\x92", "\xE7\x97\x85 \xE2\x86\x92"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendHtmlText(out, c.text);
    EXPECT_EQ(out, c.html) << c.what;
  }
}

// The printed footer's text comes from file names and run ids: nothing in it
// may end the CSS string, the rule or the style element it stands in.
TEST(PrintFooterStyle, UntrustedTextStaysInsideItsCssString) {
  struct Case {
    const char* what;
    std::string text;
    std::string content;  // between the quotes of content:"…"
  };
  // A CSS hex escape ends with one space, which the escape itself takes in: "\22 b" reads as a
  // quote followed by b. A line feed becomes "\a " and U+0085 becomes "\85 ", while the middle dot
  // U+00B7 stays as its UTF-8 bytes.
  const Case cases[] = {
      {"a file name, run id and time stay as written",
       "ward.json \xC2\xB7 run id ward-7 \xC2\xB7 created 2024-03-01T08:00:00Z",
       "ward.json \xC2\xB7 run id ward-7 \xC2\xB7 created 2024-03-01T08:00:00Z"},
      {"a quote and a backslash cannot end the string", "a\"b\\c", "a\\22 b\\5c c"},
      {"the style element cannot be closed", "</style><b>", "\\3c /style\\3e \\3c b\\3e "},
      {"an ampersand is escaped too", "a&b", "a\\26 b"},
      {"a line break and a C1 control are escaped", "a\nb\xC2\x85", "a\\a b\\85 "},
      {"a byte that is not UTF-8 becomes U+FFFD", "a\xC3", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    const std::string style = printFooterStyle(c.text);
    // The whole rule is fixed apart from the quoted text: the footer sits in the bottom-left box
    // of every printed sheet, in 8 pt type.
    EXPECT_EQ(style, "@media print{@page{@bottom-left{content:\"" + c.content +
                         "\";font:8pt system-ui,sans-serif;color:#1b1b1b}}}")
        << c.what;
  }
}

TEST(Page, PrintedSheetsNameTheSourceRunIdAndCreationTime) {
  records::AssessResponse report;
  report.RunId = "ward-7";
  report.CreatedAtISO = "2024-03-01T08:00:00Z";
  report.Window = {"2024-03-01T00:00:00+01:00", "2024-03-31T23:59:59+02:00"};
  PageLinks links;
  links.source = "ward-march-2024.json";
  // Only source is set in the links, so the page has no overview, previous or next links; the
  // footer joins its three parts with middle dots.
  const std::string page = writePage(computeFigures(report), links);
  EXPECT_NE(page.find("@bottom-left{content:\"ward-march-2024.json \xC2\xB7 run id ward-7 \xC2\xB7 "
                      "created 2024-03-01T08:00:00Z\""),
            std::string::npos);
}

// A report built to be large and hostile: its run id and every issue text hold markup, and its
// role minutes are close to a billion.
records::AssessResponse largeReport() {
  records::AssessResponse r;
  r.RunId = "<b>run</b>";
  r.Window = {"2024-03-01T00:00:00+01:00", "2024-03-31T23:59:59+02:00"};
  r.Overall = {0.5, 0, 0, 0.3};
  for (int64_t id = 0; id < 20000; ++id) {
    r.Roles.push_back({id, 999999999, 999999999, 1, 999999998, 999999999, 432900, 432901, 865801});
  }
  for (int i = 0; i < 5; ++i) r.Weeks.push_back({"2024-03-04T00:00:00+01:00", 1, 2, 3});
  r.Assumptions = {"fixed", "DATA ISSUES:"};
  // There are 100,000 distinct texts, each listed once in order, so 100,000 shifts. The page is
  // expected to report 98,000 of each as hidden, which leaves 2,000 shown.
  for (uint32_t i = 0; i < 100000; ++i) {
    r.DataIssues.distinct.push_back("Invalid template (auto-fixed): zst_id=" + std::to_string(i) +
                                    " name=<Night & day> has sum(must_have.count)=3 > "
                                    "min_workers=1 (cannot be satisfied).");
    r.DataIssues.order.push_back(i);
  }
  return r;
}

TEST(Page, SelfContainedEscapedAndBoundedInSize) {
  const records::AssessResponse report = largeReport();
  const std::string page = writePage(computeFigures(report));
  // The page must stay below ten million bytes; the roles and texts it leaves out are counted in
  // the notes checked below.
  EXPECT_LT(page.size(), 10u * 1000 * 1000);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>run"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;run&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<Night"), std::string::npos);
  // The search covers the whole page, escaped report text included, so no string that would fetch
  // from elsewhere or link anywhere may appear in it.
  for (const char* external : {"http:", "https:", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(external), std::string::npos) << external;
  }
  EXPECT_NE(page.find("Only the first 500 of 20,000 roles are shown"), std::string::npos);
  EXPECT_NE(page.find("98,000 more distinct texts from 98,000 shifts are not shown"),
            std::string::npos);
}

}  // namespace
}  // namespace capacity::view
