// The XML description as a document: editor size, background, the parameter list, unreadable files, and the
// number, word and image-ID rules every reader of the description shares.
#include "plug/IPlugXML.h"
#include "XmlFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

// The three parameters may sit at different depths of the file; NParams counts them all, and
// mParameters holds them in the order they appear in the file.
TEST(XmlDocument, ReadsSizeBackgroundAndParametersAtAnyDepth)
{
  IPlugXML xml(TestDataPath("xml_three_params.xml").c_str());
  ASSERT_TRUE(xml.IsLoaded()) << xml.GetLoadError();
  EXPECT_EQ(320, xml.mWidth);
  EXPECT_EQ(200, xml.mHeight);
  EXPECT_EQ("background.png", xml.mBackgroundFile); // the first resource child only
  EXPECT_EQ(845276407, xml.mBackgroundID);
  ASSERT_EQ(3, xml.NParams());
  // Document order, with children copied along.
  EXPECT_STREQ("Mix", xml.mParameters[0].Attribute("name"));
  EXPECT_STREQ("Mode", xml.mParameters[1].Attribute("name"));
  EXPECT_STREQ("Power", xml.mParameters[2].Attribute("name"));
  EXPECT_NE(nullptr, xml.mParameters[0].FirstChildElement("values"));
}

TEST(XmlDocument, UnreadableOrIncompleteDocumentsGiveEmptyAnswers)
{
  struct Row
  {
    const char* what;
    std::string path;
    bool loaded;
    int params;
  };
  // The "no resource child" and "resource without fn" rows still load, but width, height and
  // background stay zero or empty, because the reader takes these only from a resource child with
  // an fn attribute.
  const Row rows[] = {
    {"malformed", TestDataPath("xml_unreadable.xml"), false, 0},
    {"missing file", TestDataPath("no_such_file.xml"), false, 0},
    {"directory", std::string(ORVANNE_TEST_DATA), false, 0},
    {"empty file", WriteTempXml("empty.xml", ""), false, 0},
    {"no resource child", WriteTempXml("nores.xml", "<e><parameter name='a' type='bool'/></e>"), true, 1},
    {"resource without fn", WriteTempXml("nofn.xml", "<e><resource stacks='2'/></e>"), true, 0},
  };
  for (const Row& row : rows)
  {
    // SCOPED_TRACE adds row.what to every failure inside this loop iteration, so a failed
    // expectation names its row.
    SCOPED_TRACE(row.what);
    IPlugXML xml(row.path.c_str());
    EXPECT_EQ(row.loaded, xml.IsLoaded());
    EXPECT_EQ(row.loaded, xml.GetLoadError().empty()) << xml.GetLoadError();
    EXPECT_EQ(0, xml.mWidth);
    EXPECT_EQ(0, xml.mHeight);
    EXPECT_EQ("", xml.mBackgroundFile);
    EXPECT_EQ(0, xml.mBackgroundID);
    EXPECT_EQ(row.params, xml.NParams());
    // The root element exists only when parsing succeeded, so it tracks IsLoaded in every row.
    EXPECT_EQ(row.loaded, xml.mDoc.RootElement() != nullptr);
    // Nothing to set up, no plug touched.
    EXPECT_NO_THROW(xml.InitialiseParameters(nullptr, false, nullptr, nullptr));
  }
  // A null path is accepted and gives an unloaded reader rather than a crash.
  IPlugXML none(nullptr);
  EXPECT_FALSE(none.IsLoaded());
}

TEST(XmlDocument, CarriageReturnLineEndsReadAsNewlines)
{
  // Descriptions edited on other systems: CR LF and lone CR both read as one newline, in text and attributes.
  const std::string path =
    WriteTempXml("crlf.xml", "<e w='10'\r\n h='20'>\r\n<resource fn='a\r\nb\rc.png'/>\r<parameter/></e>\r\n");
  IPlugXML xml(path.c_str());
  ASSERT_TRUE(xml.IsLoaded()) << xml.GetLoadError();
  EXPECT_EQ(10, xml.mWidth);
  EXPECT_EQ(20, xml.mHeight);
  // The lone CR between b and c becomes one newline, and the CR LF between a and b also becomes
  // one newline, not two.
  EXPECT_EQ("a\nb\nc.png", xml.mBackgroundFile);
  EXPECT_EQ(1, xml.NParams());
}

TEST(XmlDocument, NestingDeeperThanTheLimitIsUnreadableNotACrash)
{
  // Comments, CDATA and quoted '<' or '>' do not count as nesting.
  const std::string noise = "<!-- <a><a> --><![CDATA[<a><a>]]><b v='<a>' w=\"/>\"/>";
  auto nested = [&](int levels) {
    std::string text;
    // The noise goes after the second <a>, so its comment, CDATA and quoted tags sit inside the
    // nesting; a scan that counted them would report too much depth.
    for (int i = 0; i < levels; ++i) text += i == 1 ? "<a>" + noise : "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text;
  };
  struct Row
  {
    int levels;
    bool loaded;
  };
  // Exactly kMaxNesting levels still load, one more is refused, and 200000 levels must come back
  // as a load error rather than exhausting the stack.
  const Row rows[] = {{IPlugXML::kMaxNesting, true}, {IPlugXML::kMaxNesting + 1, false}, {200000, false}};
  for (const Row& row : rows)
  {
    IPlugXML xml(WriteTempXml("deep.xml", nested(row.levels)).c_str());
    EXPECT_EQ(row.loaded, xml.IsLoaded()) << row.levels << " " << xml.GetLoadError();
  }

  // Constructs that the parser and a naive scan read differently must not hide elements: a declaration's quoted
  // version may hold '>' (and whatever follows it, such as a comment opener), and '<' followed by a blank is not an
  // element, so a quote after it quotes nothing.
  const int levels = IPlugXML::kMaxNesting + 1;
  std::string open, close;
  // open and close give kMaxNesting + 1 levels, one past the limit; every row below that hides
  // them from a naive scan therefore expects a failed load.
  for (int i = 0; i < levels; ++i)
  {
    open += "<a>";
    close += "</a>";
  }
  struct Hidden
  {
    const char* what;
    std::string text;
    bool loaded;
  };
  // Rows expecting true contain only shallow elements; rows expecting false contain the deep run,
  // or text that the parser refuses outright.
  const Hidden hidden[] = {
    {"comment opener inside a quoted version", "<?xml version='><!--' ?>" + open + close + "<!-- -->", false},
    {"declaration inside an element", "<r><?XML Version='>" + std::string(levels, ' ') + "</r></r>' ?>" + open + close +
                                          "</r>", false},
    {"quote after '<' and a blank", "< x='>" + open + "'>" + close, false},
    {"declaration the parser stops at", "<?xml version=x'y ?><r/>", false},
    {"declaration with an empty bare version", "<?xml version=>  <r/>", true},
    // A lead byte swallows the bytes after it when the text is read as UTF-8: only whole sequences are taken.
    {"lead byte before a comment opener", "<?xml version='1.0' encoding='UTF-8'?><r>\xE0<!--" + open + close +
                                              "--></r>", false},
    {"lead byte at the very end", "<r>\xE0", false},
    {"whole UTF-8 characters", "<r n='caf\xC3\xA9'>\xE2\x82\xAC</r>", true},
    {"byte-order mark inside a declaration", "\xEF\xBB\xBF<?xml \xEF\xBB\xBFversion='><!--' ?>" + open + close +
                                                 "<!-- -->", false},
    {"ordinary declaration", "<?xml version=\"1.0\" encoding='UTF-8'?><r><a/></r>", true},
  };
  for (const Hidden& h : hidden)
  {
    IPlugXML xml(WriteTempXml("hidden.xml", h.text).c_str());
    EXPECT_EQ(h.loaded, xml.IsLoaded()) << h.what << ": " << xml.GetLoadError();
  }
}

TEST(XmlDocument, EditorSizeIsClampedToSaneRange)
{
  struct Row
  {
    const char* w;
    const char* h;
    int width, height;
  };
  // "-5" clamps up to 0 and "abc" reads as 0; 99999999999 and 16385 clamp down to 16384; "640.9"
  // is cut to 640 and the leading blank in " 480" is skipped.
  const Row rows[] = {{"-5", "abc", 0, 0}, {"99999999999", "16385", 16384, 16384}, {"640.9", " 480", 640, 480}};
  for (const Row& row : rows)
  {
    IPlugXML xml(WriteTempXml("size.xml", std::string("<e w='") + row.w + "' h='" + row.h + "'/>").c_str());
    EXPECT_EQ(row.width, xml.mWidth) << row.w;
    EXPECT_EQ(row.height, xml.mHeight) << row.h;
  }
}

TEST(XmlNumbers, IntReadsLeadingDecimalAndSaturates)
{
  struct Row
  {
    const char* text;
    int value;
  };
  // A sign must be followed directly by a digit, as "- 5" gives 0. "0x10" stops after its leading
  // 0. Values past the int range saturate rather than wrap, so 2147483648 gives INT_MAX.
  const Row rows[] = {{"42", 42},         {" \t\n-7", -7},     {"+5", 5},          {"12abc", 12},
                      {"2.7", 2},         {"-2.7", -2},        {"true", 0},        {"", 0},
                      {nullptr, 0},       {"0x10", 0},         {"- 5", 0},         {"2147483647", INT_MAX},
                      {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
                      {"-99999999999", INT_MIN}};
  // A null text is streamed as "null", because streaming a null char* is undefined.
  for (const Row& row : rows) EXPECT_EQ(row.value, IPlugXML::ParseInt(row.text)) << (row.text ? row.text : "null");
}

TEST(XmlNumbers, DoubleReadsLeadingDecimalOnly)
{
  struct Row
  {
    const char* text;
    double value;
  };
  // Only a decimal prefix is taken. An exponent with no digits is dropped, so "1e" and "1e+" give
  // 1. A comma ends the number, so "1,5" gives 1. inf, nan and hex forms give 0. Overflow
  // saturates to plus or minus DBL_MAX, and underflow gives 0.
  const Row rows[] = {
    {"0.5", 0.5},        {" -1.25e2", -125.0}, {"+.5", 0.5},   {"5.", 5.0},        {"1e", 1.0},
    {"1e+", 1.0},        {"2.5E-1x", 0.25},   {"1,5", 1.0},   {",5", 0.0},        {".", 0.0},
    {"-", 0.0},          {"inf", 0.0},        {"-infinity", 0.0}, {"nan", 0.0},   {"0x1p3", 0.0},
    {"", 0.0},           {nullptr, 0.0},      {"1e400", DBL_MAX}, {"-1e400", -DBL_MAX},
    {"0.000001e-400", 0.0}, {"1e-400", 0.0},  {"123456789012345678901234567890", 1.2345678901234568e29},
    {"0.1", 0.1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.value, IPlugXML::ParseDouble(row.text)) << (row.text ? row.text : "null");
}

TEST(XmlWords, MatchIgnoringAsciiCaseOnly)
{
  EXPECT_TRUE(IPlugXML::IsWord("FaLsE", "false"));
  // Words are not trimmed: a trailing blank or a missing letter fails the match.
  EXPECT_FALSE(IPlugXML::IsWord("false ", "false"));
  EXPECT_FALSE(IPlugXML::IsWord("fals", "false"));
  EXPECT_FALSE(IPlugXML::IsWord(nullptr, "false"));

  struct Row
  {
    const char* word;
    int law;
  };
  // Law words map to 1 through 12 regardless of ASCII case; an unknown word, an empty word or null
  // gives 0.
  const Row rows[] = {{"linear", 1}, {"LOG", 2},   {"Log2", 3},   {"log10", 4},       {"exp", 5},
                      {"power2", 6}, {"Power10", 7}, {"discrete", 8}, {"custom", 9},   {"square", 10},
                      {"dB", 11},    {"standard", 12}, {"logarithmic", 0}, {"", 0},   {nullptr, 0}};
  for (const Row& row : rows) EXPECT_EQ(row.law, IPlugXML::LawFromWord(row.word)) << (row.word ? row.word : "null");
}

TEST(XmlImageID, HashesSignedBytesWithWrapAround)
{
  EXPECT_EQ(0, IPlugXML::ImageID(""));
  EXPECT_EQ(97, IPlugXML::ImageID("a"));
  // The expected values fit h = h * 101 + byte: "ab" gives 97 * 101 + 98 = 9895.
  EXPECT_EQ(9895, IPlugXML::ImageID("ab"));
  // Byte 0x80 is added as a signed char, so the result is -128, not 128.
  EXPECT_EQ(-128, IPlugXML::ImageID("\x80"));
  // Long and non-ASCII names wrap in 32 bits (UBSan watches the arithmetic).
  EXPECT_EQ(1916374967, IPlugXML::ImageID("knob_large_silver.png"));
  EXPECT_EQ(-1059023151, IPlugXML::ImageID("caf\xc3\xa9.png"));
}
