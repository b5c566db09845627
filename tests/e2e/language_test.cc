// The companions in German and English, chosen by the environment as GNU
// programs choose: each German text compared whole, the English one equal to
// what the programs always wrote, and what programs read (capacity_check
// -json, exit statuses) byte for byte the same in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#ifdef CAPACITY_VIEW_BINARY
#include "view_process.h"
#endif

namespace capacity::e2e {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Every variable set, so the test's own environment decides nothing; an
// empty variable counts as unset.
struct Locale {
  // Label streamed after each failed expectation, so a failure names the environment it ran under.
  const char* what;
  // The exact variables the child process gets. All four are listed in every entry.
  Env env;
  // Chooses the expected text: true picks the German expectations and false the English ones.
  bool german;
};
// Three environments: two expect German and one expects English. The third sets LANGUAGE and LANG
// to German and still expects English, so LC_ALL=C must win over both. The second leaves LANGUAGE
// empty, so LANG alone must choose German. Tests loop over every entry and name output folders by
// the entry's index, so a new entry adds one run per case and one more folder suffix.
const Locale kLocales[] = {
    {"LANGUAGE=de",
     {{"LANGUAGE", "de"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C.UTF-8"}},
     true},
    {"LANG=de_DE.UTF-8, a locale this machine need not have generated",
     {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}},
     true},
    {"LC_ALL=C over German",
     {{"LANGUAGE", "de"}, {"LC_ALL", "C"}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}},
     false},
};

// Runs capacity_check with the given standard input, arguments and environment, and returns
// runTool's stdout, stderr and exit status. args is taken by value and moved into the options.
// argv0 is fixed to the name that the expected usage text starts with.
RunResult checkUnder(const Env& env, const std::string& input, std::vector<std::string> args) {
  RunOptions o;
  o.program = CAPACITY_CHECK_BINARY;
  o.argv0 = "capacity_check";
  o.input = input;
  o.args = std::move(args);
  o.env = env;
  return runTool(o);
}

// The German and English texts differ only in their words; the location prefix, the echoed line
// and the caret line are identical. Column 20 is the 2 of 2.0: the opening brace, the quoted
// payload key, the colon, the second brace, the quoted year key and its colon take 19 characters
// before it.
TEST(Languages, CapacityCheckRejectsInTheReadersLanguageAndJsonStaysTheSame) {
  const std::string doc = "{\"payload\":{\"year\":2.0}}";
  const std::string english =
      "<stdin>:1:20: error: /payload/year: 2.0 is not a whole number; integer fields take digits "
      "only, without fraction or exponent\n"
      "    {\"payload\":{\"year\":2.0}}\n"
      "                       ^\n";
  const std::string german =
      "<stdin>:1:20: Fehler: /payload/year: 2.0 ist keine ganze Zahl; ganzzahlige Felder nehmen "
      "nur Ziffern, ohne Nachkommastellen oder Exponent\n"
      "    {\"payload\":{\"year\":2.0}}\n"
      "                       ^\n";
  // The -json message is the English sentence under every locale, and its code field is the fixed
  // token not-an-integer.
  const std::string json =
      "{\"file\":\"<stdin>\",\"accepted\":false,\"findings\":[{\"severity\":\"error\",\"line\":1,"
      "\"column\":20,\"pointer\":\"/payload/year\",\"code\":\"not-an-integer\",\"message\":\"2.0 "
      "is not a whole number; integer fields take digits only, without fraction or exponent\","
      "\"affectsFigures\":true}]}\n";
  // Each locale runs the tool twice, plain and with -json. Both runs must exit 2 because the
  // document is rejected. The plain run writes its diagnostic on stdout and leaves stderr empty.
  for (const Locale& l : kLocales) {
    const RunResult text = checkUnder(l.env, doc, {});
    EXPECT_EQ(text.out, l.german ? german : english) << l.what;
    EXPECT_EQ(text.err, "") << l.what;
    EXPECT_EQ(text.status, 2) << l.what;
    const RunResult machine = checkUnder(l.env, doc, {"-json"});
    EXPECT_EQ(machine.out, json) << l.what;
    EXPECT_EQ(machine.status, 2) << l.what;
  }
}

// -h prints the option list on stderr with status 0 and nothing on stdout. The option names -json
// and -strict stay the same in German; only the descriptions and the operand name, FILE or DATEI,
// change.
TEST(Languages, CapacityCheckListsItsOptionsInTheReadersLanguage) {
  const std::string english =
      "Usage of capacity_check:\n"
      "  -json\n    \tprint one JSON object per file and line\n"
      "  -strict\n    \texit with status 1 when a file has warnings\n"
      "  FILE...\n    \tdepartment months, each checked in turn (default: standard input, also "
      "for -)\n";
  const std::string german =
      "Aufruf von capacity_check:\n"
      "  -json\n    \tein JSON-Objekt je Datei und Zeile ausgeben\n"
      "  -strict\n    \tmit Status 1 enden, wenn eine Datei Warnungen hat\n"
      "  DATEI...\n    \tBereichsmonate, einer nach dem anderen geprüft (Vorgabe: "
      "Standardeingabe, auch für -)\n";
  for (const Locale& l : kLocales) {
    const RunResult help = checkUnder(l.env, "", {"-h"});
    EXPECT_EQ(help.err, l.german ? german : english) << l.what;
    EXPECT_EQ(help.out, "") << l.what;
    EXPECT_EQ(help.status, 0) << l.what;
  }
}

// The ward month checked in each language, compared whole with the files
// under tests/i18n; the English file is what capacity_check wrote before it
// had a second language. -json, the report and the exit statuses are the
// same bytes in every language.
TEST(Languages, TheWardMonthsCheckAndMachineOutputs) {
  // Input for every run below. expected[0] is the English check text and expected[1] the German
  // one, indexed by the locale's german flag.
  const std::string month = readFile(kExamplesDir + "/ward-march-2024.json");
  const std::string expected[2] = {
      readFile(std::string(CAPACITY_SOURCE_DIR) + "/tests/i18n/ward-march-2024.check.en.txt"),
      readFile(std::string(CAPACITY_SOURCE_DIR) + "/tests/i18n/ward-march-2024.check.de.txt")};
  // The reference -json output comes from kLocales[2], the LC_ALL=C entry that expects English.
  // ASSERT stops the test here on a non-zero status, since every later comparison would then be
  // against a bad reference.
  const RunResult englishJson = checkUnder(kLocales[2].env, month, {"-json"});
  ASSERT_EQ(englishJson.status, 0);
  // A report run with run id w under the English environment; program keeps RunOptions' default.
  // The loop reuses this object and changes only env, so every locale runs the identical command.
  RunOptions reportRun;
  reportRun.input = month;
  reportRun.args = {"-run-id", "w"};
  reportRun.env = kLocales[2].env;
  // The reference report goes through maskCreatedAt, and so does each locale's report below, so
  // both sides are compared after the same treatment.
  const std::string englishReport = maskCreatedAt(runTool(reportRun).out);
  for (const Locale& l : kLocales) {
    // Only the plain text follows the language. The JSON output and the report must equal the
    // English references byte for byte.
    const RunResult text = checkUnder(l.env, month, {});
    EXPECT_EQ(text.out, expected[l.german ? 1 : 0]) << l.what;
    EXPECT_EQ(text.status, 0) << l.what;
    const RunResult json = checkUnder(l.env, month, {"-json"});
    EXPECT_EQ(json.out, englishJson.out) << l.what;
    EXPECT_EQ(json.status, 0) << l.what;
    reportRun.env = l.env;
    const RunResult report = runTool(reportRun);
    EXPECT_EQ(maskCreatedAt(report.out), englishReport) << l.what;
    EXPECT_EQ(report.status, 0) << l.what;
  }
}

#ifdef CAPACITY_VIEW_BINARY
// The ward month's summary in each language, compared whole: German with
// tests/i18n, English with the example's summary as it always was. The CSV
// files are the same bytes in every language.
TEST(Languages, TheWardReportsSummaryAndItsCsvFiles) {
  // Report input for -text and -csv. expected[0] is the example's own English summary and
  // expected[1] the German one.
  const std::string report = readFile(kExamplesDir + "/ward-march-2024.report.json");
  const std::string expected[2] = {
      readFile(kExamplesDir + "/ward-march-2024.summary.txt"),
      readFile(std::string(CAPACITY_SOURCE_DIR) + "/tests/i18n/ward-march-2024.summary.de.txt")};
  // Base name for the CSV folders; each locale appends its own index.
  const std::string csvRoot = ::testing::TempDir() + "languages-csv";
  std::string englishCsv;
  for (const Locale& l : kLocales) {
    // The options start from viewRun({}), and each run then sets this test's input, arguments and
    // environment.
    RunOptions o = viewRun({});
    o.input = report;
    o.args = {"-text"};
    o.env = l.env;
    const RunResult text = runTool(o);
    EXPECT_EQ(text.out, expected[l.german ? 1 : 0]) << l.what;
    EXPECT_EQ(text.err, "") << l.what;
    EXPECT_EQ(text.status, 0) << l.what;

    // &l - kLocales is the entry's index, 0 to 2, so the folders are csvRoot-0, csvRoot-1 and
    // csvRoot-2 and no run reads another's files.
    const std::string folder = csvRoot + "-" + std::to_string(&l - kLocales);
    // The trailing - reads the report from o.input. -o writes the pages to a sibling folder whose
    // name ends in -pages.
    o.args = {"-csv", folder, "-o", folder + "-pages", "-"};
    const RunResult csv = runTool(o);
    EXPECT_EQ(csv.status, 0) << l.what << csv.err;
    std::string all;
    // The three CSV files are concatenated in a fixed order. A file that was not written adds a
    // marker naming it instead of nothing, so its absence shows in the diff rather than matching
    // an empty file.
    for (const char* name : {"/department_months.csv", "/findings.csv", "/roles.csv"}) {
      all += readFileIfExists(folder + name).value_or("<missing " + std::string(name) + ">");
    }
    // The first entry, kLocales[0], seeds the reference, and every later entry must match it.
    // Because that entry's german flag is true, equality shows that the CSV bytes do not depend on
    // the language.
    if (englishCsv.empty()) englishCsv = all;
    EXPECT_EQ(all, englishCsv) << l.what;
  }
}

// A month's page, its What if and the year at a glance in the reader's
// language: their own words, numbers and month names German under a German
// environment, with the findings and the cautions before the verdict;
// English as it always was under LC_ALL=C.
// Each text must appear in the page of its language and the other
// language's texts in neither.
TEST(Languages, AMonthsPageSpeaksTheReadersLanguage) {
  // One page to render: a failure label, the standard-input text, the capacity_view arguments, and
  // the fragments the German page and the English page must each contain.
  struct Case {
    const char* what;
    std::string month;
    std::vector<std::string> args;
    std::vector<std::string> german;
    std::vector<std::string> english;
  };
  // Five cases: the ward month, a month with misspelt keys, the JSON literal null, a what-if with
  // -close-gaps, and a year folder passed as an argument with empty standard input. Fragments hold
  // text HTML-escaped, such as &quot; and &#39;, exactly as the page must write it.
  const Case cases[] = {
      {"the ward month: its head, tables, figures, findings and print footer",
       readFile(kExamplesDir + "/ward-march-2024.json"),
       {"-month", "-"},
       {"<html lang=\"de\">", "<title>Personalbedarf März 2024 \xE2\x80\x93 capacity</title>",
        "<dt>Monat</dt><dd id=\"month\">März 2024</dd>", "<dt>Lauf-ID</dt>", "<dt>Erstellt</dt>",
        "Lauf-ID capacity \xC2\xB7 erstellt ", "<h2>Befunde: 6 Befunde</h2>",
        "<span class=\"sev-warning\">Warnung</span> keine Wochenstunden",
        "<span class=\"caution\">1 Befund sagt, dass die Auswertung Daten dieses Monats ändert "
        "oder weglässt: siehe die Befunde.</span>",
        "Vom Gelesenen: der Pflichtbedarf ist gedeckt", "<h2>Wochen</h2>",
        "<caption>Wochen, in Stunden</caption>", ">Fehlstunden Pflichtbedarf</th>",
        ">Benötigte Vollzeitkräfte Pflichtbedarf <span class=\"partial\">*</span></th>",
        "<td class=\"num\" data-label=\"Pflichtbedarf (Std.)\">1.371,5</td>",
        "Rolle 1: Bedarf 1.813,0 Stunden, 254,3 Std. unterdeckt", "Woche ab Mo 26.02.2024: Bedarf 323,3 Stunden", "Bedarf 323,3 Std.",
        "254,3 Std. unterdeckt", "Deckungsgrad Wunsch", "72 %", "<h2>Annahmen</h2>",
        "Der Fortschrittswert gewichtet die drei Deckungsgrade mit 0,6, 0,3 und 0,1"},
       {"<html lang=\"en\">", "<title>Staffing March 2024 \xE2\x80\x93 capacity</title>",
        "<dt>Month</dt><dd id=\"month\">March 2024</dd>", "run id capacity \xC2\xB7 created ",
        "<h2>Findings: 6 findings</h2>", "no weekly hours", "<h2>Weeks</h2>",
        ">Short of required, hours</th>",
        "<td class=\"num\" data-label=\"Required hours\">1,371.5</td>",
        "Week of Mon 26 Feb 2024: demand 323.3 hours",
        "Role 1: demand 1,813.0 hours, 254.3 h short", "72%",
        "The progress score weighs"}},
      {"a month whose keys are misspelt: the cautions before the verdict",
       "{\"payload\":{\"year\":2024,\"month\":3,\"shift_templats\":[],"
       "\"users\":[{\"user_id\":1,\"rolle\":[1]}]}}",
       {"-month", "-"},
       {"<span class=\"caution\">Der Monat hat keine Schichtvorlagen und damit keinen Bedarf",
        "2 Schlüssel, die die Auswertung nicht kennt, wurden mit ihren Werten ignoriert "
        "(&quot;shift_templats&quot; und &quot;rolle&quot;)",
        "1 weiterer Befund sagt"},
       {"<span class=\"caution\">The month has no shift templates, so there is no demand",
        "2 keys that the tool does not know were ignored with their values "
        "(&quot;shift_templats&quot; and &quot;rolle&quot;)",
        "1 more finding says"}},
      {"an empty document: told apart from one without \"payload\" in either language",
       "null",
       {"-month", "-"},
       {"<span class=\"caution\">Das Dokument ist leer: Die Zahlen unten gelten f\xC3\xBCr "},
       {"<span class=\"caution\">The document is empty: the figures below are for an empty "}},
      {"the ward month changed: the changes in words, the figures compared, the gaps closed",
       readFile(kExamplesDir + "/ward-march-2024.json"),
       {"-close-gaps", "-what-if", "add:1:2;days:2:0", "-"},
       {"<h2>Was wäre, wenn</h2>",
        "<li id=\"change-1\">2 Personen mit Rolle 1 hinzugefügt, 38,5 Wochenstunden</li>",
        "<li id=\"change-2\">Schichtvorlage 2 gilt an keinem Wochentag</li>",
        "<th scope=\"row\">Deckungsgrad Wunsch</th><td>72 %</td><td>72 % \xE2\x86\x92 100 %</td>"
        "<td>+28 Prozentpunkte</td>",
        "17 weitere Kennzahlen sind wie im ursprünglichen Monat.", "<h2>Lücken schließen</h2>",
        "<p>Keine Rolle ist unterdeckt.</p>"},
       {"<h2>What if</h2>", "<li id=\"change-1\">2 people added with role 1, 38.5 hours a week</li>",
        "<li id=\"change-2\">Template 2 runs on no weekday</li>",
        "<th scope=\"row\">Optional coverage</th><td>72%</td><td>72% \xE2\x86\x92 100%</td>"
        "<td>+28 points</td>",
        "17 other figures are as in the original month.", "<h2>Close the gaps</h2>",
        "<p>No role is short.</p>"}},
      {"the year at a glance: its head, verdict, grid, largest gaps and totals",
       "",
       {std::string(CAPACITY_SOURCE_DIR) + "/tests/view/year-2024"},
       {"<html lang=\"de\">",
        "<title>Jahres\xC3\xBC" "bersicht Personalbedarf \xE2\x80\x93 Januar 2024 bis Dezember 2024</title>",
        "<h1 id=\"verdict\">In 1 Monat wurden Daten ausgelassen oder ge\xC3\xA4ndert: siehe die "
        "Befunde dieses Monats. Der Pflichtbedarf ist in 10 von 12 Monaten unterdeckt.</h1>",
        "<dt>Monate</dt><dd id=\"span\">Januar 2024 bis Dezember 2024 (12 Monate)</dd>",
        "<h2>Ben\xC3\xB6tigte Personen je Rolle und Monat</h2>", "<th scope=\"col\">M\xC3\xA4r 2024</th>",
        "<li>Rolle 1 im Juli 2024: 5 Personen</li>",
        "<td class=\"num\" data-label=\"Warnungen\">1 Befund</td>",
        "<td class=\"num\" data-label=\"Fehlstunden Pflichtbedarf\">2.568,5</td>"},
       {"<html lang=\"en\">",
        "<title>Staffing at a glance \xE2\x80\x93 January 2024 to December 2024</title>",
        "<h1 id=\"verdict\">In 1 month data was left out or changed: see that month&#39;s findings. "
        "Required demand is short in 10 months of 12.</h1>",
        "<dt>Months</dt><dd id=\"span\">January 2024 to December 2024 (12 months)</dd>",
        "<h2>People needed per role and month</h2>", "<th scope=\"col\">Mar 2024</th>",
        "<li>role 1 in July 2024: 5 people</li>",
        "<td class=\"num\" data-label=\"Warnings\">1 finding</td>",
        "<td class=\"num\" data-label=\"Short of required, hours\">2,568.5</td>"}},
  };
  // Every case runs under every locale. Each fragment in the page's own language must be found,
  // and each fragment of the other language must be absent, so a page that mixes both languages
  // fails.
  for (const Case& c : cases) {
    for (const Locale& l : kLocales) {
      RunOptions o = viewRun({});
      o.input = c.month;
      o.args = c.args;
      o.env = l.env;
      const RunResult page = runTool(o);
      // The tool's stderr is appended to the status message, so a non-zero exit shows its reason.
      EXPECT_EQ(page.status, 0) << c.what << ", " << l.what << page.err;
      EXPECT_EQ(page.err, "") << c.what << ", " << l.what;
      // mine and theirs swap with the german flag. Under a German locale the English list is the
      // set that must not occur.
      const std::vector<std::string>& mine = l.german ? c.german : c.english;
      const std::vector<std::string>& theirs = l.german ? c.english : c.german;
      for (const std::string& text : mine) {
        EXPECT_NE(page.out.find(text), std::string::npos) << c.what << ", " << l.what << ": " << text;
      }
      for (const std::string& text : theirs) {
        EXPECT_EQ(page.out.find(text), std::string::npos) << c.what << ", " << l.what << ": " << text;
      }
    }
  }
}

// The organisation at a glance, its page and summary compared whole: German
// under a German environment, English as it always was under LC_ALL=C. The
// pages written with -o follow the language down to each department's year
// and each month; the CSV files written beside them are the same bytes in
// every language.
TEST(Languages, TheOrganisationSpeaksTheReadersLanguageAndItsCsvFilesStayTheSame) {
  // Fixture paths. summaries and pages are indexed by the german flag, 0 for English and 1 for
  // German, and compared whole.
  const std::string tree = std::string(CAPACITY_SOURCE_DIR) + "/tests/organisation/tree";
  const std::string i18nDir = std::string(CAPACITY_SOURCE_DIR) + "/tests/i18n";
  const std::string summaries[2] = {
      readFile(std::string(CAPACITY_SOURCE_DIR) + "/tests/organisation/tree.overview.txt"),
      readFile(i18nDir + "/organisation-tree.overview.de.txt")};
  const std::string pages[2] = {readFile(i18nDir + "/organisation-tree.en.html"),
                                readFile(i18nDir + "/organisation-tree.de.html")};
  // Each page written with -o, with a text it holds in its language.
  const struct {
    // Name of a page inside the -o folder.
    const char* file;
    // The fragment this page holds under an English and under a German environment. The other
    // language's fragment must be absent.
    std::string english, german;
  } written[] = {
      {"index.html", "<h2>People needed per department and month</h2>",
       "<h2>Ben\xC3\xB6tigte Personen je Bereich und Monat</h2>"},
      {"department-2.html", ">All departments</a>", ">Alle Bereiche</a>"},
      {"department-2.html",
       "<h1 id=\"verdict\">Required demand is short in 2 months of 2.</h1>",
       "<h1 id=\"verdict\">Der Pflichtbedarf ist in 2 von 2 Monaten unterdeckt.</h1>"},
      {"department-2-2024-01.html", "<h2>Findings: 1 finding</h2>", "<h2>Befunde: 1 Befund</h2>"},
      {"department-2-2024-01.html",
       "<span class=\"sev-warning\">warning</span> must-have counts add up to 3",
       "<span class=\"sev-warning\">Warnung</span> die Pflichtanzahlen ergeben zusammen 3"},
      {"department-1-2021-02.html", "<dt>Month</dt><dd id=\"month\">February 2021</dd>",
       "<dt>Monat</dt><dd id=\"month\">Februar 2021</dd>"},
  };
  // Base for the per-locale output folders, suffixed with the entry's index as in the ward CSV
  // test.
  const std::string root = ::testing::TempDir() + "languages-organisation";
  std::string englishCsv;
  for (const Locale& l : kLocales) {
    RunOptions o = viewRun({});
    o.env = l.env;
    // Three runs per locale: the summary, then the single page on stdout, then pages and CSV files
    // written together.
    o.args = {"-text", tree};
    const RunResult text = runTool(o);
    EXPECT_EQ(text.out, summaries[l.german ? 1 : 0]) << l.what;
    EXPECT_EQ(text.err, "") << l.what;
    EXPECT_EQ(text.status, 0) << l.what;
    o.args = {tree};
    const RunResult page = runTool(o);
    // The whole page on stdout must equal the stored fixture for the locale's language.
    EXPECT_EQ(page.out, pages[l.german ? 1 : 0]) << l.what;
    EXPECT_EQ(page.status, 0) << l.what << page.err;

    const std::string folder = root + "-" + std::to_string(&l - kLocales);
    // One run writes the pages into folder and the CSV files into its csv subfolder.
    o.args = {"-o", folder, "-csv", folder + "/csv", tree};
    const RunResult both = runTool(o);
    EXPECT_EQ(both.status, 0) << l.what << both.err;
    for (const auto& w : written) {
      // A page that was not written reads as empty, so its checks fail without stopping the test.
      const std::string html = readFileIfExists(folder + "/" + w.file).value_or("");
      // Every listed page, down to a department's month page, must carry the lang attribute of the
      // locale's language.
      EXPECT_NE(html.find(l.german ? "<html lang=\"de\">" : "<html lang=\"en\">"),
                std::string::npos)
          << l.what << ": " << w.file;
      EXPECT_NE(html.find(l.german ? w.german : w.english), std::string::npos)
          << l.what << ": " << w.file << ": " << (l.german ? w.german : w.english);
      EXPECT_EQ(html.find(l.german ? w.english : w.german), std::string::npos)
          << l.what << ": " << w.file << ": " << (l.german ? w.english : w.german);
    }
    std::string all;
    // Same concatenation and marker as in the ward CSV test, read from the csv subfolder.
    for (const char* name : {"/department_months.csv", "/findings.csv", "/roles.csv"}) {
      all += readFileIfExists(folder + "/csv" + name).value_or("<missing " + std::string(name) + ">");
    }
    // The reference comes from kLocales[0]; every later entry must equal it byte for byte.
    if (englishCsv.empty()) englishCsv = all;
    EXPECT_EQ(all, englishCsv) << l.what;
  }
}

// The organisation's own findings (an input not read, a month given twice,
// department_ids that differ) read in the reader's language on the page and
// in the summary, and in English in findings.csv, byte for byte the same
// in every language.
TEST(Languages, TheOrganisationsFindingsAreWordedForPeopleAndForPrograms) {
  namespace fs = std::filesystem;
  // The tree is rebuilt in TempDir from the organisation fixtures with three faults. January is
  // copied under two names, February's department_id is changed from 3 to 9, and the bakery gets a
  // document the checker rejects.
  const std::string tree = ::testing::TempDir() + "languages-findings-tree";
  const std::string source = std::string(CAPACITY_SOURCE_DIR) + "/tests/organisation/tree";
  // Clearing first matters because copy_file with default options fails when the target exists, as
  // it would after an earlier run.
  fs::remove_all(tree);
  fs::create_directories(tree + "/ward");
  fs::create_directories(tree + "/bakery");
  fs::copy_file(source + "/ward/2024-01.json", tree + "/ward/2024-01.json");
  // The same January under a second name causes the month-given-twice finding. The expected
  // sentence names 2024-01-again.json first.
  fs::copy_file(source + "/ward/2024-01.json", tree + "/ward/2024-01-again.json");
  std::string february = readFile(source + "/ward/2024-02.json");
  // find returns only the first occurrence. ASSERT stops the test if the fixture lacks this text,
  // since replace at npos would throw.
  const size_t id = february.find("\"department_id\": 3");
  ASSERT_NE(id, std::string::npos);
  // 18 is the length of the matched text: both quotes around department_id, the colon, the space
  // and the digit. Only the 3 becomes 9.
  february.replace(id, 18, "\"department_id\": 9");
  {
    // Each ofstream is a temporary, destroyed, and so flushed and closed, at the end of its own
    // statement. Both files are therefore complete before the tool reads the tree.
    std::ofstream(tree + "/ward/2024-02.json", std::ios::binary) << february;
    // The same rejected document as in the capacity_check test, so its location 1:20 and its
    // wording match that test's.
    std::ofstream(tree + "/bakery/rejected.json", std::ios::binary) << "{\"payload\":{\"year\":2.0}}";
  }
  fs::copy_file(source + "/bakery/2021-02.json", tree + "/bakery/2021-02.json");
  // Prefixes for the expected sentences, which name the files by the paths built here.
  const std::string ward = tree + "/ward/";
  const std::string rejected = tree + "/bakery/rejected.json";
  // Each sentence in both languages, and whether findings.csv holds it.
  const struct {
    // The sentence as written under an English and under a German environment.
    std::string english, german;
    // Whether the English sentence must occur in findings.csv. The German one must never occur
    // there.
    bool inCsv;
  } words[] = {
      {"1 input could not be read and is missing below.",
       "1 Eingabe konnte nicht gelesen werden und fehlt unten.", false},
      {rejected + ":1:20: error: /payload/year: 2.0 is not a whole number",
       rejected + ":1:20: Fehler: /payload/year: 2.0 ist keine ganze Zahl", true},
      {"January 2024 of ward is given twice, by " + ward + "2024-01-again.json and " + ward +
           "2024-01.json: the figures take the first",
       "Der Januar 2024 des Bereichs ward ist doppelt angegeben, in " + ward +
           "2024-01-again.json und " + ward + "2024-01.json: die Zahlen nehmen die erste Datei",
       true},
      {"The months of ward name different department_ids: 3 in " + ward + "2024-01-again.json, " +
           ward + "2024-01.json; 9 in " + ward + "2024-02.json",
       "Die Monate von ward nennen verschiedene department_ids: 3 in " + ward +
           "2024-01-again.json, " + ward + "2024-01.json; 9 in " + ward + "2024-02.json",
       true},
  };
  // Set from the first entry's findings.csv; each later entry must equal it.
  std::string englishCsv;
  for (const Locale& l : kLocales) {
    RunOptions o = viewRun({});
    o.env = l.env;
    // A separate CSV folder per locale, placed beside the tree and named by the entry's index.
    const std::string folder = tree + "-csv-" + std::to_string(&l - kLocales);
    o.args = {"-csv", folder, tree};
    const RunResult csv = runTool(o);
    // With a rejected input in the tree, this run exits 2, and so do the summary and page runs
    // below.
    EXPECT_EQ(csv.status, 2) << l.what;
    // A findings.csv that was not written reads as empty, which then fails the inCsv checks below.
    const std::string findings = readFileIfExists(folder + "/findings.csv").value_or("");
    if (englishCsv.empty()) englishCsv = findings;
    EXPECT_EQ(findings, englishCsv) << l.what;
    // Each English sentence must be in findings.csv exactly when inCsv is true, so the count of
    // unreadable inputs stays out of it. No German sentence may appear under any locale.
    for (const auto& w : words) {
      EXPECT_EQ(findings.find(w.english) != std::string::npos, w.inCsv) << l.what << ": " << w.english;
      EXPECT_EQ(findings.find(w.german), std::string::npos) << l.what << ": " << w.german;
    }
    // The same checks run on the -text summary and on the page printed to stdout.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-text", tree}, std::vector<std::string>{tree}}) {
      o.args = args;
      const RunResult shown = runTool(o);
      EXPECT_EQ(shown.status, 2) << l.what;
      // The summary wraps its lines; the page writes each sentence whole.
      std::string flat = shown.out;
      if (args.front() == "-text") {
        // Each newline followed by two spaces becomes one space, rejoining a sentence wrapped onto
        // an indented line. For example, "is given\n  twice" becomes "is given twice". The next
        // search starts at the inserted space.
        for (size_t at = flat.find("\n  "); at != std::string::npos; at = flat.find("\n  ", at)) {
          flat.replace(at, 3, " ");
        }
      }
      // Both directions again: the locale's sentence is present in the flattened text and the
      // other language's sentence is absent.
      for (const auto& w : words) {
        const std::string& mine = l.german ? w.german : w.english;
        const std::string& theirs = l.german ? w.english : w.german;
        EXPECT_NE(flat.find(mine), std::string::npos) << l.what << ": " << mine;
        EXPECT_EQ(flat.find(theirs), std::string::npos) << l.what << ": " << theirs;
      }
      // The summary names each department's ids under it, as a list.
      if (args.front() == "-text") {
        // Checked against the unflattened output, since flattening turns this line's leading
        // newline and indent into one space. The two ids are joined by und under German and by and
        // under English.
        const std::string ids =
            l.german ? "\n  department_ids 3 und 9\n" : "\n  department_ids 3 and 9\n";
        EXPECT_NE(shown.out.find(ids), std::string::npos) << l.what << ": " << shown.out;
      }
    }
  }
}

// The organisation's summary fits an 80-column terminal in both languages,
// a long department name included: the wider German heads leave the names
// less room, and a name is cut rather than a line made longer.
TEST(Languages, TheOrganisationsSummaryFitsEightyColumnsInEitherLanguage) {
  namespace fs = std::filesystem;
  // A tree with one department whose folder name is long and holds a non-ASCII character, beside
  // the bakery fixture.
  const std::string tree = ::testing::TempDir() + "languages-long-name";
  const std::string source = std::string(CAPACITY_SOURCE_DIR) + "/tests/organisation/tree";
  // The literal is split after the hex escape because d is a hex digit and would otherwise be read
  // into the escape. The Jahres and ge strings earlier are split the same way, before b and f.
  const std::string longName = "Intensivstation Nord und S\xC3\xBC" "d, Haus 2";
  fs::remove_all(tree);
  fs::create_directories(tree + "/" + longName);
  fs::create_directories(tree + "/bakery");
  fs::copy_file(source + "/ward/2024-01.json", tree + "/" + longName + "/2024-01.json");
  fs::copy_file(source + "/bakery/2021-02.json", tree + "/bakery/2021-02.json");
  for (const Locale& l : kLocales) {
    RunOptions o = viewRun({});
    o.env = l.env;
    o.args = {"-text", tree};
    const RunResult text = runTool(o);
    EXPECT_EQ(text.status, 0) << l.what << text.err;
    // The long name must still start a line of the summary, whether it is cut or not.
    EXPECT_NE(text.out.find("\nIntensivstation"), std::string::npos) << l.what << text.out;
    // Walks the output line by line. Only text that ends in a newline is measured, so a final line
    // without one is not checked.
    size_t start = 0;
    for (size_t end = text.out.find('\n'); end != std::string::npos;
         start = end + 1, end = text.out.find('\n', start)) {
      const std::string line = text.out.substr(start, end - start);
      // Columns: the characters, as UTF-8 lead bytes (no wide ones here).
      size_t columns = 0;
      // A byte counts when its top two bits are not 10. That counts every ASCII byte and each
      // UTF-8 lead byte but no continuation byte, so the two-byte character in the long name adds
      // 1, not 2.
      for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << l.what << ": " << line;
    }
  }
}

// capacity_view's listing and option errors in the reader's language; the
// option names and the exit status stay.
TEST(Languages, CapacityViewListsItsOptionsInTheReadersLanguage) {
  // For each locale, -h must exit 0 with the option list on stderr.
  for (const Locale& l : kLocales) {
    RunOptions o = viewRun({});
    o.env = l.env;
    o.args = {"-h"};
    const RunResult help = runTool(o);
    EXPECT_EQ(help.status, 0) << l.what;
    // The list starts with -changed-month and its argument type. The type word is translated; the
    // option name is not.
    EXPECT_TRUE(help.err.starts_with(l.german
                                         ? "Aufruf von capacity_view:\n  -changed-month Text\n"
                                         : "Usage of capacity_view:\n  -changed-month string\n"))
        << l.what << help.err;
    // The operand is named in the reader's words, and so are the what-if
    // change's values; the change kinds are typed as they are.
    EXPECT_TRUE(help.err.ends_with(l.german ? "\n  EINGABE\n    \tein Bericht von capacity_analysis "
                                              "oder ein Bereichsmonat (Vorgabe: Standardeingabe, "
                                              "auch für -); mehrere oder ein Ordner davon ergeben "
                                              "die Übersicht ihrer Monate und jedes Bereichs, wenn "
                                              "ihre Ordner verschieden sind\n"
                                            : "\n  INPUT\n    \ta report of capacity_analysis or "
                                              "a department month (default: standard input, also "
                                              "for -); several, or a folder of them, give the "
                                              "overview of their months, and of every department "
                                              "when their folders differ\n"))
        << l.what << help.err;
    // The what-if placeholders are translated, such as ROLE to ROLLE and USER to PERSON, while the
    // change kinds add and hours are not.
    EXPECT_NE(help.err.find(l.german ? "(add:ROLLE:N[:STUNDEN], hours:PERSON:STUNDEN, ...; siehe "
                                     : "(add:ROLE:N[:HOURS], hours:USER:HOURS, ...; see "),
              std::string::npos)
        << l.what << help.err;
    // -o together with -text is an option error. It must exit 2, and stderr must start with the
    // message in the locale's language; later lines are not checked.
    o.args = {"-o", "x", "-text"};
    const RunResult error = runTool(o);
    EXPECT_EQ(error.status, 2) << l.what;
    EXPECT_TRUE(error.err.starts_with(
        l.german ? "-o schreibt Seiten in einen Ordner; -text geht nicht zusammen damit\n"
                 : "-o writes pages into a folder; -text cannot go with it\n"))
        << l.what << error.err;
  }
}

// capacity_view's messages on standard error in the reader's language, each
// compared whole: What-if changes it cannot read or the month cannot take,
// and inputs that give no report. The option names, the file names, the
// places in a report and the system's reasons stay as they are, and so does
// the exit status.
TEST(Languages, CapacityViewsMessagesSpeakTheReadersLanguage) {
  // Inputs named by path. The missing file is never created, so opening it fails with the system's
  // No such file or directory.
  const std::string ward = kExamplesDir + "/ward-march-2024.json";
  const std::string report = kExamplesDir + "/ward-march-2024.report.json";
  const std::string missing = ::testing::TempDir() + "languages-no-such-month.json";
  // One stderr message to provoke. status defaults to 2; only the last case, a write failure, sets
  // 1.
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> args;
    std::string english, german;
    int status = 2;
  };
  // Its parent folder is never created, so writing the changed month fails.
  const std::string unwritable = ::testing::TempDir() + "languages-no-such-folder/changed.json";
  // Eleven cases. In the German messages the system's reason and the JSON parser's own text stay
  // English; only the tool's words around them change. hours:201 has one value where two are
  // wanted and drop-user has none where one is, which covers the plural and the singular.
  const Case cases[] = {
      {"a What-if change of a kind there is not", "", {"-what-if", "hire:1", ward},
       "capacity_view: -what-if: change 1: unknown kind of change\n",
       "capacity_view: -what-if: \xC3\x84nderung 1: unbekannte Art von \xC3\x84nderung\n"},
      {"a What-if change short of its one value: the singular", "", {"-what-if", "drop-user", ward},
       "capacity_view: -what-if: change 1: wants 1 value after the kind\n",
       "capacity_view: -what-if: \xC3\x84nderung 1: verlangt 1 Wert nach der Art\n"},
      {"a What-if change short of its two values: the plural", "", {"-what-if", "hours:201", ward},
       "capacity_view: -what-if: change 1: wants 2 values after the kind\n",
       "capacity_view: -what-if: \xC3\x84nderung 1: verlangt 2 Werte nach der Art\n"},
      {"a What-if change the month cannot take", "", {"-what-if", "add:1:2;drop-user:999", ward},
       "capacity_view: " + ward +
           ": the changes are refused, nothing is changed: change 2: the month holds no user with "
           "user_id 999\n",
       "capacity_view: " + ward +
           ": die \xC3\x84nderungen werden abgelehnt, nichts wird ge\xC3\xA4ndert: \xC3\x84nderung 2: "
           "der Monat enth\xC3\xA4lt keine Person mit user_id 999\n"},
      {"What if on a report", "", {"-what-if", "add:1:1", report},
       "capacity_view: " + report + ": -what-if changes a department month, and this is a report\n",
       "capacity_view: " + report +
           ": -what-if \xC3\xA4ndert einen Bereichsmonat, und dies ist ein Bericht\n"},
      {"an empty input", "", {},
       "capacity_view: standard input: the input is empty; expected a report of capacity_analysis\n",
       "capacity_view: Standardeingabe: die Eingabe ist leer; erwartet wird ein Bericht von "
       "capacity_analysis\n"},
      {"a list where a report's object belongs", "[]", {},
       "capacity_view: standard input: not a report: the top-level value is an array, expected an "
       "object\n",
       "capacity_view: Standardeingabe: kein Bericht: der oberste Wert ist ein Array, erwartet wird "
       "ein Objekt\n"},
      {"a report's value of the wrong kind", "{\"runId\":5}", {},
       "capacity_view: standard input: not a report: .runId is a number, expected a string\n",
       "capacity_view: Standardeingabe: kein Bericht: .runId ist eine Zahl, erwartet wird ein "
       "Text\n"},
      {"text that is not JSON: the place in the reader's words, the parser's own after it",
       "{\"runId\" 1}", {},
       "capacity_view: standard input: not JSON at line 1, column 10: syntax error while parsing "
       "object separator - unexpected number literal; expected ':'\n",
       "capacity_view: Standardeingabe: kein JSON in Zeile 1, Spalte 10: syntax error while "
       "parsing object separator - unexpected number literal; expected ':'\n"},
      {"a file that is not there", "", {missing},
       "capacity_view: " + missing + ": cannot open: No such file or directory\n",
       "capacity_view: " + missing + ": kann nicht ge\xC3\xB6" "ffnet werden: No such file or directory\n"},
      {"the changed month cannot be written: status 1", "", {"-what-if", "add:1:1", "-changed-month",
                                                             unwritable, ward},
       "capacity_view: " + unwritable + ": cannot write: No such file or directory\n",
       "capacity_view: " + unwritable + ": kann nicht geschrieben werden: No such file or directory\n",
       1},
  };
  // Each case runs under each locale: stderr compared whole, stdout empty, and the exit status as
  // the case sets it.
  for (const Case& c : cases) {
    for (const Locale& l : kLocales) {
      RunOptions o = viewRun({});
      o.input = c.input;
      o.args = c.args;
      o.env = l.env;
      const RunResult r = runTool(o);
      EXPECT_EQ(r.err, l.german ? c.german : c.english) << c.what << ", " << l.what;
      EXPECT_EQ(r.out, "") << c.what << ", " << l.what;
      EXPECT_EQ(r.status, c.status) << c.what << ", " << l.what;
    }
  }
}

// An input that gives no report is named in the overview in the reader's
// words, and in findings.csv in English, the same bytes in every language.
TEST(Languages, AnInputThatGivesNoReportIsWordedForPeopleAndForPrograms) {
  namespace fs = std::filesystem;
  // A folder holding one valid report and list.json, which contains an empty array instead of a
  // report.
  const std::string tree = ::testing::TempDir() + "languages-not-a-report";
  fs::remove_all(tree);
  fs::create_directories(tree);
  fs::copy_file(kExamplesDir + "/ward-march-2024.report.json", tree + "/march.json");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // first run.
  std::ofstream(tree + "/list.json", std::ios::binary) << "[]";
  const std::string english =
      "capacity_view: " + tree + "/list.json: not a report: the top-level value is an array, "
      "expected an object";
  const std::string german = "capacity_view: " + tree +
                             "/list.json: kein Bericht: der oberste Wert ist ein Array, erwartet "
                             "wird ein Objekt";
  std::string englishCsv;
  for (const Locale& l : kLocales) {
    RunOptions o = viewRun({});
    o.env = l.env;
    const std::string folder = tree + "-csv-" + std::to_string(&l - kLocales);
    o.args = {"-csv", folder, tree};
    const RunResult csv = runTool(o);
    EXPECT_EQ(csv.status, 2) << l.what;
    // stderr must hold exactly this one line, newline included, in the locale's language.
    EXPECT_EQ(csv.err, (l.german ? german : english) + "\n") << l.what;
    const std::string findings = readFileIfExists(folder + "/findings.csv").value_or("");
    if (englishCsv.empty()) englishCsv = findings;
    EXPECT_EQ(findings, englishCsv) << l.what;
    // findings.csv carries the English wording after the path under every locale, German ones
    // included.
    EXPECT_NE(findings.find("not a report: the top-level value is an array, expected an object"),
              std::string::npos)
        << l.what << findings;
    o.args = {tree};
    // The page on stdout also exits 2 and names the input in the locale's language.
    const RunResult page = runTool(o);
    EXPECT_EQ(page.status, 2) << l.what;
    EXPECT_NE(page.out.find(l.german ? "kein Bericht: der oberste Wert ist ein Array"
                                     : "not a report: the top-level value is an array"),
              std::string::npos)
        << l.what;
  }
}
// The files an overview writes besides its pages, CSV files and a workbook,
// are told when they cannot be written in the reader's words; the system's
// reason stays as it is, and so does the exit status.
TEST(Languages, AnOverviewsFilesThatCannotBeWrittenAreToldInTheReadersLanguage) {
  namespace fs = std::filesystem;
  // Cleared on every run, then roles.csv is re-created as a folder below.
  const std::string root = ::testing::TempDir() + "languages-overview-files";
  fs::remove_all(root);
  // A folder where the first CSV file belongs: it cannot be opened for writing.
  fs::create_directories(root + "/csv/roles.csv");
  const std::string march = kExamplesDir + "/ward-march-2024.report.json";
  const std::string february = kExamplesDir + "/february-2021.report.json";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string english, german;
  };
  // Both cases pass two reports. Each must exit 1, with the system's reason in English and the
  // tool's words in the locale's language.
  const Case cases[] = {
      {"a CSV file that is a folder", {"-csv", root + "/csv", march, february},
       "capacity_view: " + root + "/csv/roles.csv: cannot write: Is a directory\n",
       "capacity_view: " + root +
           "/csv/roles.csv: kann nicht geschrieben werden: Is a directory\n"},
      {"a workbook in a folder that is not there",
       {"-xlsx", root + "/no-such-folder/year.xlsx", march, february},
       "capacity_view: " + root +
           "/no-such-folder/year.xlsx: cannot write: No such file or directory\n",
       "capacity_view: " + root +
           "/no-such-folder/year.xlsx: kann nicht geschrieben werden: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    for (const Locale& l : kLocales) {
      RunOptions o = viewRun({});
      o.args = c.args;
      o.env = l.env;
      const RunResult r = runTool(o);
      // stderr is compared whole and stdout must stay empty.
      EXPECT_EQ(r.err, l.german ? c.german : c.english) << c.what << ", " << l.what;
      EXPECT_EQ(r.out, "") << c.what << ", " << l.what;
      EXPECT_EQ(r.status, 1) << c.what << ", " << l.what;
    }
  }
}

// Standard input in an overview: its department is named in the reader's
// words on every page and in the summary, and so is the input at the foot of
// its month page's printed sheets, as on a month's page alone; the CSV files
// keep its English name, the same bytes in every language.
TEST(Languages, AnOverviewNamesStandardInputInTheReadersLanguage) {
  namespace fs = std::filesystem;
  // A second input, given after standard input.
  const std::string february = kExamplesDir + "/february-2021.report.json";
  std::string englishCsv;
  for (const Locale& l : kLocales) {
    // Per-locale folders. Both the pages folder and its -csv sibling are cleared, so files from an
    // earlier run cannot satisfy the lookups below.
    const std::string folder =
        ::testing::TempDir() + "languages-overview-stdin-" + std::to_string(&l - kLocales);
    fs::remove_all(folder);
    fs::remove_all(folder + "-csv");
    RunOptions o = viewRun({});
    o.input = readFile(kExamplesDir + "/ward-march-2024.report.json");
    o.env = l.env;
    // The - operand reads the March report from o.input, which is set once and shared by all three
    // runs.
    o.args = {"-o", folder, "-", february};
    const RunResult pages = runTool(o);
    EXPECT_EQ(pages.status, 0) << l.what << pages.err;
    EXPECT_EQ(pages.err, "") << l.what;
    // name must appear and other must not; other is the same input's name in the other language.
    const std::string name = l.german ? "Standardeingabe" : "standard input";
    const std::string other = l.german ? "standard input" : "Standardeingabe";
    // The departments come in the order given: standard input's is the first.
    const std::string month = readFileIfExists(folder + "/department-1-2024-03.html").value_or("");
    // On the month page the name opens a quoted text and is followed by a space and the separator
    // written here.
    EXPECT_NE(month.find("\"" + name + " \xC2\xB7 "), std::string::npos) << l.what;
    // None of the three pages may hold the other language's name.
    for (const char* page : {"/index.html", "/department-1.html", "/department-1-2024-03.html"}) {
      const std::string html = readFileIfExists(folder + page).value_or("");
      EXPECT_EQ(html.find(other), std::string::npos) << page << ", " << l.what;
    }
    // The overview links the department by its name.
    EXPECT_NE(readFileIfExists(folder + "/index.html").value_or("").find(">" + name + "</a>"),
              std::string::npos)
        << l.what;
    EXPECT_NE(readFileIfExists(folder + "/department-1.html").value_or("").find(name),
              std::string::npos)
        << l.what;
    o.args = {"-text", "-", february};
    const RunResult text = runTool(o);
    EXPECT_EQ(text.status, 0) << l.what;
    // In the summary the name starts a line and is followed by a space.
    EXPECT_NE(text.out.find("\n" + name + " "), std::string::npos) << l.what << text.out;
    EXPECT_EQ(text.out.find(other), std::string::npos) << l.what;
    // The CSV files go to the -csv sibling. They are concatenated in a different order from the
    // other CSV tests, but in the same order for every locale.
    o.args = {"-csv", folder + "-csv", "-", february};
    EXPECT_EQ(runTool(o).status, 0) << l.what;
    std::string csv;
    for (const char* file : {"/roles.csv", "/department_months.csv", "/findings.csv"}) {
      csv += readFileIfExists(folder + "-csv" + file).value_or("");
    }
    if (englishCsv.empty()) englishCsv = csv;
    EXPECT_EQ(csv, englishCsv) << l.what;
    // Under every locale, the CSV files keep the English name.
    EXPECT_NE(csv.find("standard input"), std::string::npos) << l.what;
  }
}
#endif  // CAPACITY_VIEW_BINARY

}  // namespace
}  // namespace capacity::e2e
