// Setting up a plug's parameters from its XML description: kinds, ranges, laws, display texts and curves, the
// reader's error texts, and numbers read under a host's comma-decimal locale.
#include "plug/IParam.h"
#include "plug/IPlugXML.h"
#include "PlugTestFakes.h"
#include "XmlFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A plug sized from the description, as the effects size theirs.
struct Described
{
  IPlugXML xml;
  FakePlug plug;
  explicit Described(const std::string& path) : xml(path.c_str()), plug("1-1+0", xml.NParams()) {}
  IParam* Param(int i) { return plug.GetParam(i); }
};

std::string ErrorOf(Described& d)
{
  try
  {
    d.xml.InitialiseParameters(&d.plug, false, nullptr, nullptr);
  }
  catch (const std::runtime_error& e)
  {
    return e.what();
  }
  return "(no error)";
}

std::string ErrorOf(const std::string& path)
{
  Described d(path);
  return ErrorOf(d);
}

// A description of one parameter with these attributes.
std::string OneParameter(const std::string& attributes)
{
  return WriteTempXml("row.xml", "<e><parameter name='P' " + attributes + "/></e>");
}

void RecordPosition(void* context, int position, TiXmlElement& element)
{
  static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(position) + " " +
                                                             element.Attribute("name"));
}
} // namespace

TEST(XmlParameters, SetsUpThreeParametersByIdNotDocumentOrder)
{
  Described d(TestDataPath("xml_three_params.xml"));
  std::vector<std::string> seen;
  d.xml.InitialiseParameters(&d.plug, false, RecordPosition, &seen);
  EXPECT_EQ((std::vector<std::string>{"0 Mix", "1 Mode", "2 Power"}), seen);

  IParam* power = d.Param(0);
  EXPECT_EQ(kTypeBool, power->mKind);
  EXPECT_STREQ("Power", power->mName);
  EXPECT_EQ(1.0, (double)power->mValue);
  EXPECT_TRUE(power->mAutomatable);
  EXPECT_FALSE(power->mMeta);

  IParam* mode = d.Param(1);
  EXPECT_EQ(kTypeEnum, mode->mKind);
  EXPECT_EQ(2.0, (double)mode->mValue);
  EXPECT_EQ(3.0, mode->mMax);
  EXPECT_STREQ("Md", mode->mShortName);
  EXPECT_FALSE(mode->mAutomatable); // "FALSE"
  EXPECT_TRUE(mode->mMeta);
  EXPECT_STREQ("Hard", mode->GetDisplayText(2.7));
  EXPECT_STREQ("Hd", mode->GetDisplayTextShort(2.0)); // keyed by 2.7 cut toward zero
  EXPECT_TRUE(mode->ShowDisplayTextUnits(2.7));       // "TRUE"

  IParam* mix = d.Param(2);
  EXPECT_EQ(kTypeDouble, mix->mKind);
  EXPECT_EQ(0.25, (double)mix->mValue);
  EXPECT_EQ(0.01, mix->mStep);
  EXPECT_EQ(2, mix->mDecimals);
  EXPECT_STREQ("%", mix->mLabel);
  EXPECT_EQ(kLawLinear, mix->mLaw);
  EXPECT_FALSE(mix->ShowDisplayTextUnits(0.0)); // show_units="false"
  EXPECT_TRUE(mix->ShowDisplayTextUnits(1.0));  // no show_units: shown
  EXPECT_STREQ("D", mix->GetDisplayTextShort(0.0));
  // Only the first <values> is read; its points are kept sorted by x.
  EXPECT_TRUE(mix->mUseCurve);
  ASSERT_EQ(3u, mix->mPoints.size());
  EXPECT_EQ(0.0, mix->mPoints[0].x);
  EXPECT_EQ(0.5, mix->mPoints[1].x);
  EXPECT_EQ(0.75, mix->mPoints[1].y);
  EXPECT_EQ(1.0, mix->mPoints[2].x);
}

TEST(XmlParameters, TypeAndAttributesGiveKindRangeValueAndStep)
{
  struct Row
  {
    const char* attributes;
    EParamKind kind;
    double min, max, value, step;
    int decimals;
  };
  const Row rows[] = {
    {"type='bool'", kTypeBool, 0, 1, 0, 1, 0},
    {"type='Bool' def='-1' min='5' max='9'", kTypeBool, 0, 1, 1, 1, 0},
    {"type='bool' def='true'", kTypeBool, 0, 1, 0, 1, 0}, // "true" is no number: off
    {"type='enum' def='1' min='2' max='4'", kTypeEnum, 0, 4, 1, 1, 0},
    {"type='enum' max='0'", kTypeEnum, 0, 1, 0, 1, 0}, // raised to min + step
    {"type='int' def='-3' min='-5' max='5' step='0.5'", kTypeInt, -5, 5, -3, 1, 0},
    {"type='INT' def='2.9' max='10'", kTypeInt, 0, 10, 2, 1, 0},
    {"type='double' def='0.5' min='-1' max='1' step='0.25'", kTypeDouble, -1, 1, 0.5, 0.25, 2},
    {"type='double' def='7' min='0' max='10' step='0.1'", kTypeDouble, 0, 10, 7, 0.1, 1},
    {"type='double' min='0' max='0'", kTypeDouble, 0, 0, 0, 0, 0},
    {"type='double' def='4' min='2' max='1' step='3'", kTypeDouble, 2, 5, 4, 3, 0}, // the default fits the raised max
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.attributes);
    Described d(OneParameter(row.attributes));
    d.xml.InitialiseParameters(&d.plug, false, nullptr, nullptr);
    IParam* p = d.Param(0);
    EXPECT_EQ(row.kind, p->mKind);
    EXPECT_EQ(row.min, p->mMin);
    EXPECT_EQ(row.max, p->mMax);
    EXPECT_EQ(row.value, (double)p->mValue);
    EXPECT_EQ(row.value, p->mDefault);
    EXPECT_EQ(row.step, p->mStep);
    EXPECT_EQ(row.decimals, p->mDecimals);
  }
}

TEST(XmlParameters, UnitsFlagsAndLawWords)
{
  struct Row
  {
    const char* attributes;
    const char* label;
    bool automatable, meta;
    EParamLaw law;
  };
  const Row rows[] = {
    {"units='dB'", "dB", true, false, kLawNone},
    {"units='dB' units_ascii='176'", "\xB0", true, false, kLawNone},
    {"units_ascii='321'", "A", true, false, kLawNone},
    {"units='Hz' units_ascii='0'", "", true, false, kLawNone},
    {"automate='no' meta='yes'", "", true, false, kLawNone},
    {"automate='False' meta='True'", "", false, true, kLawNone},
    {"law='Log10'", "", true, false, kLawLog10},
    {"law='logarithmic'", "", true, false, kLawNone},
    {"law='DB'", "", true, false, kLawDB},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.attributes);
    Described d(WriteTempXml("row.xml", std::string("<e><parameter name='P' type='double' def='20' min='20' ") +
                                          "max='20000' " + row.attributes + "/></e>"));
    d.xml.InitialiseParameters(&d.plug, false, nullptr, nullptr);
    IParam* p = d.Param(0);
    EXPECT_STREQ(row.label, p->mLabel);
    EXPECT_EQ(row.automatable, p->mAutomatable);
    EXPECT_EQ(row.meta, p->mMeta);
    EXPECT_EQ(row.law, p->mLaw);
  }
}

TEST(XmlParameters, ErrorsCarryTheDescriptionsExactTexts)
{
  struct Row
  {
    const char* source; // a file of the test data, then a text within the root
    const char* message;
  };
  const Row rows[] = {
    {"xml_error_type.xml", "attribute float  invalid for element parameter"},
    {"xml_error_display_value.xml", "attribute value not found for element display"},
    {"xml_error_display_name.xml", "attribute   invalid for parameter display"},
    {"xml_error_point_y.xml", "attribute y not found for element point"},
    {"xml_error_values.xml", "attribute values  invalid for element parameter"},
    {"xml_error_name.xml", "attribute name not found for element parameter"},
    {"xml_error_missing_type.xml", "attribute type not found for element parameter"},
    {"xml_error_id_high.xml", "attribute 2  invalid for element parameter"},
    {"xml_error_id_negative.xml", "attribute -1  invalid for element parameter"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.message, ErrorOf(TestDataPath(row.source))) << row.source;

  const Row inlineRows[] = {
    // A <values> without points is refused like one with a single point.
    {"<parameter name='P' type='double'><values/></parameter>", "attribute values  invalid for element parameter"},
    // A second element for an id would leave another parameter never set up.
    {"<parameter id='0' name='A' type='bool'/><parameter id='0' name='B' type='double'/>",
     "attribute 0  invalid for element parameter"},
    {"<parameter name='A' type='bool'/><parameter name='B' type='bool'/>", // both read id 0
     "attribute 0  invalid for element parameter"},
    {"<parameter id='1' name='A' type='bool'/><parameter id='0' name='B' type='bool'/>", "(no error)"},
    // Defaults outside the range the parameter ends with; its edges are inside.
    {"<parameter name='G' type='double' def='1e6' min='-24' max='24'/>",
     "attribute def  invalid for element parameter"},
    {"<parameter name='G' type='double' def='-24.001' min='-24' max='24'/>",
     "attribute def  invalid for element parameter"},
    {"<parameter name='F' type='double' min='20' max='20000'/>", "attribute def  invalid for element parameter"},
    {"<parameter name='N' type='int' def='11' max='10'/>", "attribute def  invalid for element parameter"},
    {"<parameter name='M' type='enum' def='2' max='1'/>", "attribute def  invalid for element parameter"},
    {"<parameter name='M' type='enum' def='-1' max='1'/>", "attribute def  invalid for element parameter"},
    // Past a rounding step of an end the default is refused, not held; ints have no rounding step.
    {"<parameter name='G' type='double' def='0.99' max='0.98'/>", "attribute def  invalid for element parameter"},
    {"<parameter name='G' type='double' def='1.00000001' max='1'/>", // relative 1e-8
     "attribute def  invalid for element parameter"},
    {"<parameter name='F' type='double' def='20000.02' min='20' max='20000'/>", // relative 1e-6
     "attribute def  invalid for element parameter"},
    {"<parameter name='F' type='double' def='19.99998' min='20' max='20000'/>",
     "attribute def  invalid for element parameter"},
    {"<parameter name='G' type='double' def='-1e-300' max='1'/>", "attribute def  invalid for element parameter"},
    {"<parameter name='N' type='int' def='2000000001' max='2000000000'/>",
     "attribute def  invalid for element parameter"},
    {"<parameter name='G' type='double' def='-24' min='-24' max='24'/>", "(no error)"},
    {"<parameter name='G' type='double' def='24' min='-24' max='24'/>", "(no error)"},
    // A range whose span overflows has no normalised values; 1e400 reads as the largest double.
    {"<parameter name='W' type='double' min='-1e308' max='1e308'/>", "attribute max  invalid for element parameter"},
    {"<parameter name='W' type='double' def='1e400' min='-1e400' max='1e400'/>",
     "attribute max  invalid for element parameter"},
    {"<parameter name='W' type='double' def='1e400' min='1e400' max='1e400' step='1e400'/>", // max lifted past it
     "attribute max  invalid for element parameter"},
    {"<parameter name='W' type='double' min='-1e300' max='1e300'/>", "(no error)"},
    // A law that cannot map its range: the log laws need min above zero; others are the law's fault.
    {"<parameter name='F' type='double' max='1' law='log'/>", "attribute min  invalid for element parameter"},
    {"<parameter name='F' type='double' min='-1' max='1' law='log'/>", "attribute min  invalid for element parameter"},
    {"<parameter name='F' type='double' max='1' law='log2'/>", "attribute min  invalid for element parameter"},
    {"<parameter name='F' type='double' min='-1' max='1' law='log2'/>", "attribute min  invalid for element parameter"},
    {"<parameter name='F' type='double' max='1' law='log10'/>", "attribute min  invalid for element parameter"},
    {"<parameter name='F' type='double' min='-1' max='1' law='log10'/>",
     "attribute min  invalid for element parameter"},
    // Spans past the discrete law's 2^30 steps would normalise above 1.
    {"<parameter name='N' type='int' min='-2147483648' max='2147483647' law='discrete'/>",
     "attribute law  invalid for element parameter"},
    {"<parameter name='N' type='double' max='1e10' law='discrete'/>", "attribute law  invalid for element parameter"},
    // Kinds with no min to write: the law is what to change.
    {"<parameter name='B' type='bool' law='log'/>", "attribute law  invalid for element parameter"},
    {"<parameter name='M' type='enum' max='3' law='log10'/>", "attribute law  invalid for element parameter"},
    {"<parameter name='E' type='double' max='1e308' law='power10'/>", "attribute law  invalid for element parameter"},
    // Spans whose reciprocal overflows.
    {"<parameter name='S' type='double' max='1e-309' law='db'/>", "attribute law  invalid for element parameter"},
    {"<parameter name='S' type='double' max='1e-309' law='square'/>", "attribute law  invalid for element parameter"},
    // Ranges each law maps, some near the edges above; 10^400 is never formed, and ints are linear by default.
    {"<parameter name='N' type='int' min='-2147483648' max='2147483647'/>", "(no error)"},
    {"<parameter name='L' type='double' min='-1e300' max='1e300' law='linear'/>", "(no error)"},
    {"<parameter name='L' type='double' def='1' min='1e-300' max='1e300' law='log'/>", "(no error)"},
    {"<parameter name='L' type='double' def='0.01' min='0.01' max='2' law='log2'/>", "(no error)"},
    {"<parameter name='L' type='double' def='0.1' min='0.1' max='100' law='log10'/>", "(no error)"},
    {"<parameter name='E' type='double' min='-1e300' max='1e300' law='exp'/>", "(no error)"},
    {"<parameter name='E' type='double' max='2000' law='power2'/>", "(no error)"},
    {"<parameter name='E' type='double' max='400' law='power10'/>", "(no error)"},
    {"<parameter name='E' type='double' max='1e307' law='power10'/>", "(no error)"},
    {"<parameter name='N' type='int' max='1073741824' law='discrete'/>", "(no error)"},
    {"<parameter name='C' type='double' max='1' law='custom'/>", "(no error)"},
    {"<parameter name='S' type='double' max='1e-300' law='square'/>", "(no error)"},
    {"<parameter name='S' type='double' def='-60' min='-60' max='0' law='db'/>", "(no error)"},
    // Ranges whose maximum the dB law rounds an ulp past 1.
    {"<parameter name='S' type='double' def='-20' min='-100' max='0' law='db'/>", "(no error)"},
    {"<parameter name='S' type='double' def='-1.2' min='-1.2' max='-1.17' law='db'/>", "(no error)"},
    {"<parameter name='S' type='double' max='1' law='standard'/>", "(no error)"},
  };
  for (const Row& row : inlineRows)
    EXPECT_EQ(row.message, ErrorOf(WriteTempXml("row.xml", std::string("<e>") + row.source + "</e>"))) << row.source;
}

TEST(XmlParameters, ARangeWrittenBackwardsIsWhatARefusalNames)
{
  // Init lifts each max to min + step; a default the lifted range cannot hold is refused, naming the range.
  const char* const rows[] = {
    "type='double' def='1' min='2' max='1'",
    "type='double' min='0.5'", // a missing max reads 0
    "type='int' def='2' min='5' max='3'",
  };
  for (const char* row : rows)
    EXPECT_EQ("attribute max  invalid for element parameter", ErrorOf(OneParameter(row))) << row;
}

TEST(XmlParameters, ADoubleDefaultARoundingStepOutsideAnEndIsHeldAtThatEnd)
{
  struct Row
  {
    const char* attributes;
    double end;
  };
  const Row rows[] = {
    {"def='0.99' max='0.98999999999999988'", 0.98999999999999988}, // one step below 0.99
    {"def='-0.99' min='-0.98999999999999988' max='1'", -0.98999999999999988},
    {"def='20000.00001' min='20' max='20000'", 20000}, // relative 5e-10
    {"def='19.99999999' min='20' max='20000'", 20},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.attributes);
    Described d(OneParameter(std::string("type='double' ") + row.attributes));
    EXPECT_EQ("(no error)", ErrorOf(d));
    EXPECT_EQ(row.end, d.Param(0)->mDefault);
    EXPECT_EQ(row.end, (double)d.Param(0)->mValue);
  }
}

TEST(XmlParameters, UnreadableDocumentSetsUpNothing)
{
  IPlugXML xml(TestDataPath("xml_unreadable.xml").c_str());
  FakePlug plug("1-1+0", 2);
  EXPECT_NO_THROW(xml.InitialiseParameters(&plug, false, nullptr, nullptr));
  EXPECT_EQ(kTypeNone, plug.GetParam(0)->mKind);
  EXPECT_EQ(kTypeNone, plug.GetParam(1)->mKind);
}

TEST(XmlParameters, NumbersReadTheSameUnderCommaDecimalLocale)
{
  const std::string previous = setlocale(LC_NUMERIC, nullptr);
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  // The C library now reads "0.5" as 0: the case the reader must not follow.
  const double libc = atof("0.5");
  const double parsed = IPlugXML::ParseDouble("0.5");
  Described d(WriteTempXml("locale.xml", "<e><parameter name='P' type='double' def='0.25' max='0.5' step='0.05'>"
                                         "<display value='0.5' name='Half'/><values><point x='0' y='0'/>"
                                         "<point x='1.0' y='0.5'/></values></parameter></e>"));
  d.xml.InitialiseParameters(&d.plug, false, nullptr, nullptr);
  setlocale(LC_NUMERIC, previous.c_str());

  EXPECT_EQ(0.0, libc);
  EXPECT_EQ(0.5, parsed);
  IParam* p = d.Param(0);
  EXPECT_EQ(0.5, p->mMax);
  EXPECT_EQ(0.25, (double)p->mValue);
  EXPECT_EQ(0.05, p->mStep);
  EXPECT_STREQ("Half", p->GetDisplayText(0.5));
  ASSERT_EQ(2u, p->mPoints.size());
  EXPECT_EQ(0.5, p->mPoints[1].y);
}
