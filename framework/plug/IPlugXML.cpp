#include "IPlugXML.h"

#include "IParam.h"
#include "IPlugBase.h"
#include "Trace.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

char LowerAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

const char* SkipDigits(const char* p)
{
  while (IsDigit(*p)) ++p;
  return p;
}

// Display values key their short texts by the value cut toward zero; out-of-range doubles must not reach the cast.
int TruncateToInt(double v)
{
  if (v >= (double)INT_MAX) return INT_MAX;
  if (v <= (double)INT_MIN) return INT_MIN;
  return (int)v;
}

// The whole content of a regular file. fopen succeeds on a directory, and TinyXML would then size its read
// buffer from the directory's seek end, so anything but a regular file is refused here.
bool ReadRegularFile(const char* path, std::string& text)
{
  struct stat info;
  if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// True when every byte that the parser may take as the lead of a multi-byte character is followed by as many
// continuation bytes as it stands for. The parser then swallows that many bytes at once, so a cut-short sequence
// would hide a '<' or a quote from the nesting check, or carry the parser past the end of the text.
bool MultiByteSequencesComplete(const std::string& text)
{
  const size_t n = text.size();
  for (size_t i = 0; i < n;)
  {
    const int length = TiXmlBase::utf8ByteTable[(unsigned char)text[i]];
    if (length <= 1) { ++i; continue; }
    for (int k = 1; k < length; ++k)
      if (i + k >= n || ((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    i += (size_t)length;
  }
  return true;
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* word)
{
  for (size_t k = 0; word[k]; ++k)
    if (at + k >= text.size() || LowerAscii(text[at + k]) != word[k]) return false;
  return true;
}

// The parser takes '<' followed by one of these as an element; anything else it does not know is passed over up
// to the first '>', quotes or not.
bool StartsElementName(char c)
{
  const unsigned char u = (unsigned char)c;
  return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_';
}

bool IsNameChar(char c)
{
  return StartsElementName(c) || IsDigit(c) || c == '-' || c == '.' || c == ':';
}

// DeclarationEnd for a declaration of ASCII bytes only.
size_t AsciiDeclarationEnd(const std::string& text, size_t at)
{
  const size_t n = text.size();
  size_t p = at + 5;
  auto skipBlanks = [&] { while (p < n && IsBlank(text[p])) ++p; };
  while (p < n)
  {
    if (text[p] == '>') return p + 1;
    skipBlanks();
    if (StartsWithNoCase(text, p, "version") || StartsWithNoCase(text, p, "encoding") ||
        StartsWithNoCase(text, p, "standalone"))
    {
      while (p < n && IsNameChar(text[p])) ++p;
      skipBlanks();
      if (p >= n || text[p] != '=') return std::string::npos;
      ++p;
      skipBlanks();
      if (p < n && (text[p] == '"' || text[p] == '\''))
      {
        const size_t close = text.find(text[p], p + 1);
        if (close == std::string::npos) return std::string::npos;
        p = close + 1;
      }
      else
      {
        for (; p < n && !IsBlank(text[p]) && text[p] != '/' && text[p] != '>'; ++p)
          if (text[p] == '"' || text[p] == '\'') return std::string::npos;
      }
    }
    else
    {
      while (p < n && text[p] != '>' && !IsBlank(text[p])) ++p;
    }
  }
  return n;
}

// Where the parser ends an "<?xml" declaration that starts at `at`: quotes count only around the values of the
// attributes whose names begin with version, encoding or standalone; other text is passed over up to a blank or
// '>'. npos for a declaration the parser would stop at (it reads nothing after it then), and for one holding a
// byte above 0x7F: read as UTF-8 the parser takes some of those sequences for blanks, so where it ends depends on
// the text's encoding.
size_t DeclarationEnd(const std::string& text, size_t at)
{
  const size_t end = AsciiDeclarationEnd(text, at);
  if (end == std::string::npos) return end;
  for (size_t k = at; k < end; ++k)
    if ((unsigned char)text[k] > 0x7F) return std::string::npos;
  return end;
}

// Deepest element nesting of an XML text, following the parser's own reading of what is an element: comments,
// CDATA, declarations, other '<' constructs and quoted attribute values do not count. A construct read
// differently here than by the parser could hide elements, so a declaration that cannot be followed measures
// as too deep. A malformed text is measured as far as it goes.
int NestingDepth(const std::string& text)
{
  int depth = 0, deepest = 0;
  const size_t n = text.size();
  size_t i = 0;
  auto skipPast = [&](const char* end, size_t from) {
    const size_t at = text.find(end, from);
    return at == std::string::npos ? n : at + strlen(end);
  };
  while (i < n)
  {
    if (text[i] != '<') { ++i; continue; }
    if (StartsWithNoCase(text, i, "<?xml"))
    {
      i = DeclarationEnd(text, i);
      if (i == std::string::npos) return INT_MAX;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) { i = skipPast("-->", i + 4); continue; }
    if (text.compare(i, 9, "<![CDATA[") == 0) { i = skipPast("]]>", i + 9); continue; }
    if (i + 1 < n && text[i + 1] == '/')
    {
      depth = std::max(0, depth - 1);
      i = skipPast(">", i + 1);
      continue;
    }
    if (i + 1 >= n || !StartsElementName(text[i + 1])) { i = skipPast(">", i + 1); continue; }
    size_t j = i + 1;
    for (char quote = 0; j < n; ++j)
    {
      const char c = text[j];
      if (quote) { if (c == quote) quote = 0; }
      else if (c == '"' || c == '\'') quote = c;
      else if (c == '>') break;
    }
    if (!(j < n && text[j - 1] == '/')) deepest = std::max(deepest, ++depth);
    i = j + 1;
  }
  return deepest;
}

const char* const kLawWords[] = {"linear", "log",    "log2",   "log10", "exp", "power2",
                                 "power10", "discrete", "custom", "square", "db", "standard"};

enum class Kind { Bool, Enum, Int, Double };
const char* const kTypeWords[] = {"bool", "enum", "int", "double"};

// Relative to the larger magnitude of the two, as decimal rounding errs in proportion to a number's size: near
// a zero end only zero itself is close.
bool WithinRounding(double value, double end)
{
  return std::fabs(value - end) <= 1e-9 * std::max(std::fabs(value), std::fabs(end));
}

// Whether the parameter's law maps its range both ways, asked of the law itself: each law fails in its own way
// (the logarithm of an end at or below zero, a step count capped below the span, a power or a reciprocal past
// the double range), and hosts then get NaN, infinity or a normalised value past 1.
bool LawMapsRange(const IParam& param)
{
  for (const double value : {param.mMin, param.mMax, param.mDefault})
  {
    const double n = param.GetNormalized(value);
    if (!(n >= 0.0 && n <= 1.0)) return false;
  }
  for (const double n : {0.0, 0.5, 1.0})
    if (!std::isfinite(param.FromNormalized(n))) return false;
  return true;
}
} // namespace

bool IPlugXML::ElementList::VisitEnter(const TiXmlElement& element, const TiXmlAttribute*)
{
  if (mTag == element.Value()) push_back(element);
  return true;
}

IPlugXML::IPlugXML(const char* path)
  : mPath(path ? path : "")
{
  // TinyXML parses, copies and frees elements recursively, so a deeply nested text would overflow the stack of
  // the host thread creating the plug.
  std::string text;
  if (!ReadRegularFile(path, text))
    mLoadError = "not a readable file";
  else if (!MultiByteSequencesComplete(text))
    mLoadError = "a multi-byte character cut short";
  else if (NestingDepth(text) > kMaxNesting)
    mLoadError = "elements nested deeper than " + std::to_string(kMaxNesting);
  else if (!Parse(text))
    mLoadError = std::string(mDoc.ErrorDesc()) + " (row " + std::to_string(mDoc.ErrorRow()) + ", column " +
                 std::to_string(mDoc.ErrorCol()) + ")";
  else if (!mDoc.RootElement())
    mLoadError = "no root element";
  if (!mLoadError.empty())
  {
    // A parse error can leave part of the tree behind; readers of the layout then see no root at all.
    mDoc.Clear();
    Trace(__FUNCTION__, __LINE__, "%s: %s", mPath.c_str(), mLoadError.c_str());
    return;
  }
  TiXmlElement* root = mDoc.RootElement();
  mLoaded = true;
  mDoc.Accept(&mParameters);
  mWidth = std::clamp(ReadOptional<int>(root, "w"), 0, kMaxEditorSize);
  mHeight = std::clamp(ReadOptional<int>(root, "h"), 0, kMaxEditorSize);
  const TiXmlElement* resource = root->FirstChildElement("resource");
  const char* fn = resource ? resource->Attribute("fn") : nullptr;
  if (fn)
  {
    mBackgroundFile = fn;
    mBackgroundID = ImageID(fn);
  }
}

bool IPlugXML::Parse(std::string& text)
{
  // The parser gets the very bytes whose nesting was measured; loading the file a second time would let a file
  // replaced in between skip that check. Line ends are made "\n" first, as TinyXML's own file loading does.
  size_t out = 0;
  for (size_t in = 0; in < text.size(); ++in)
  {
    if (text[in] != '\r') { text[out++] = text[in]; continue; }
    text[out++] = '\n';
    if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
  }
  text.resize(out);
  mDoc.SetValue(mPath.c_str());
  mDoc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !mDoc.Error();
}

std::string IPlugXML::GetLoadError() const
{
  return mLoadError;
}

void IPlugXML::InitialiseParameters(IPlugBase* plug, bool /*flag*/, ParameterCallback callback, void* context)
{
  if (!plug) return;
  // A second element for an id would leave some other parameter without a set-up, its value undefined at open.
  std::vector<bool> named((size_t)plug->NParams(), false);
  int position = 0;
  for (TiXmlElement& element : mParameters)
  {
    const char* idText = element.Attribute("id");
    const int id = ParseInt(idText);
    const char* name = RequireAttribute(&element, "name");
    std::string units = element.Attribute("units") ? element.Attribute("units") : "";
    if (element.Attribute("units_ascii"))
    {
      const char code = (char)(unsigned char)(ParseInt(element.Attribute("units_ascii")) & 0xFF);
      units = code ? std::string(1, code) : std::string();
    }
    const char* type = RequireAttribute(&element, "type");
    const char* shortName = element.Attribute("name_short") ? element.Attribute("name_short") : "";
    const bool automatable = !IsWord(element.Attribute("automate"), "false");
    const bool meta = IsWord(element.Attribute("meta"), "true");

    const int kind = FindWord(type, kTypeWords, 4);
    if (kind < 0) ThrowInvalid(type, "parameter");
    IParam* param = plug->GetParam(id);
    if (!param || named[(size_t)id]) ThrowInvalid(idText ? idText : std::to_string(id), "parameter");
    named[(size_t)id] = true;

    bool reversed = false; // the range as written, before Init lifts a max below min
    switch ((Kind)kind)
    {
      case Kind::Bool:
        param->InitBool(name, ReadOptional<int>(&element, "def") != 0, automatable, meta, units.c_str(), shortName);
        break;
      case Kind::Enum:
        param->InitEnum(name, ReadOptional<int>(&element, "def"), ReadOptional<int>(&element, "max"), automatable,
                        meta, units.c_str(), shortName);
        break;
      case Kind::Int:
      {
        const int min = ReadOptional<int>(&element, "min"), max = ReadOptional<int>(&element, "max");
        reversed = min > max;
        param->InitInt(name, ReadOptional<int>(&element, "def"), min, max, automatable, meta, units.c_str(),
                       shortName);
        break;
      }
      case Kind::Double:
      {
        const double min = ReadOptional<double>(&element, "min"), max = ReadOptional<double>(&element, "max");
        reversed = min > max;
        param->InitDouble(name, ReadOptional<double>(&element, "def"), min, max,
                          ReadOptional<double>(&element, "step"), automatable, meta, units.c_str(), shortName);
        // A value is normalised over max - min: past the double range it reads 0 or NaN, and hosts show the
        // minimum whatever the default. Checked after Init, which can lift max past the largest double; the span
        // is finite only when both ends are.
        if (!std::isfinite(param->mMax - param->mMin)) ThrowInvalid("max", "parameter");
        // A default and an end written to different numbers of digits can parse a rounding step apart; the
        // writer meant the end. Ints have no rounding step to be off by.
        if (param->mDefault < param->mMin && WithinRounding(param->mDefault, param->mMin))
          param->mDefault = param->mMin;
        else if (param->mDefault > param->mMax && WithinRounding(param->mDefault, param->mMax))
          param->mDefault = param->mMax;
        param->mValue = param->mDefault;
        break;
      }
    }

    // Checked against the range Init settled on: a default outside it would open the effect at a setting no
    // control can show or reach again. Where the range was written backwards, the range is what is wrong.
    if (!(param->mDefault >= param->mMin && param->mDefault <= param->mMax))
      ThrowInvalid(reversed ? "max" : "def", "parameter");

    // After Init, so that the law's constants are computed for the final range.
    if (element.Attribute("law")) param->SetParamLaw((EParamLaw)LawFromWord(element.Attribute("law")));
    // Checked whether or not the element wrote a law: Init keeps one the plug set before. The log laws need a
    // range above zero, so there min is what to change where the kind has one to write; any other range here has
    // a finite span, which a linear law maps, so a law the element wrote is at fault, and without one the range.
    if (!LawMapsRange(*param))
    {
      const bool logLaw = param->mLaw == kLawLog || param->mLaw == kLawLog2 || param->mLaw == kLawLog10;
      const bool hasMin = (Kind)kind == Kind::Int || (Kind)kind == Kind::Double;
      ThrowInvalid(logLaw && hasMin && param->mMin <= 0.0 ? "min" : element.Attribute("law") ? "law" : "max",
                   "parameter");
    }

    for (const TiXmlElement* display = element.FirstChildElement("display"); display;
         display = display->NextSiblingElement("display"))
    {
      const double value = Read<double>(display, "value");
      const char* text = display->Attribute("name");
      const char* shortText = display->Attribute("name_short");
      const char* showUnits = display->Attribute("show_units");
      if (!text) throw std::runtime_error("attribute   invalid for parameter display");
      param->SetDisplayText(value, text, !showUnits || IsWord(showUnits, "true"));
      if (shortText) param->SetDisplayTextShort(TruncateToInt(value), shortText);
    }

    if (const TiXmlElement* values = element.FirstChildElement("values"))
    {
      // Fewer than two points make both curve directions answer -1, which would become the parameter's value.
      int points = 0;
      for (const TiXmlElement* p = values->FirstChildElement("point"); p; p = p->NextSiblingElement("point")) ++points;
      if (points < 2) ThrowInvalid("values", "parameter");
      param->mUseCurve = true;
      for (const TiXmlElement* p = values->FirstChildElement("point"); p; p = p->NextSiblingElement("point"))
      {
        IParam::Point point;
        point.x = Read<double>(p, "x");
        point.y = Read<double>(p, "y");
        param->AddPoint(point);
      }
    }

    if (callback) callback(context, position, element);
    ++position;
  }
}

// --- Reading helpers ---

void IPlugXML::ThrowNotFound(const char* name, const TiXmlElement* element)
{
  throw std::runtime_error(std::string("attribute ") + name + " not found for element " + element->Value());
}

void IPlugXML::ThrowInvalid(const std::string& word, const char* elementName)
{
  throw std::runtime_error("attribute " + word + "  invalid for element " + elementName);
}

const char* IPlugXML::RequireAttribute(const TiXmlElement* element, const char* name)
{
  const char* text = element->Attribute(name);
  if (!text) ThrowNotFound(name, element);
  return text;
}

template <> int IPlugXML::Read<int>(const TiXmlElement* element, const char* name)
{
  return ParseInt(RequireAttribute(element, name));
}

template <> double IPlugXML::Read<double>(const TiXmlElement* element, const char* name)
{
  return ParseDouble(RequireAttribute(element, name));
}

template <> int IPlugXML::ReadOptional<int>(const TiXmlElement* element, const char* name, int fallback)
{
  const char* text = element->Attribute(name);
  return text ? ParseInt(text) : fallback;
}

template <> double IPlugXML::ReadOptional<double>(const TiXmlElement* element, const char* name, double fallback)
{
  const char* text = element->Attribute(name);
  return text ? ParseDouble(text) : fallback;
}

int IPlugXML::ParseInt(const char* text)
{
  if (!text) return 0;
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  const long long limit = negative ? -(long long)INT_MIN : (long long)INT_MAX;
  long long v = 0;
  for (; IsDigit(*text); ++text) v = std::min(v * 10 + (*text - '0'), limit);
  return (int)(negative ? -v : v);
}

double IPlugXML::ParseDouble(const char* text)
{
  if (!text) return 0.0;
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;

  // Find the extent of digits [. digits] [e [sign] digits] ourselves, so that "inf", "nan" and hex never parse.
  const char* mantissa = text;
  const char* intEnd = SkipDigits(mantissa);
  const char* end = intEnd;
  const char* fraction = nullptr;
  if (*end == '.')
  {
    fraction = end + 1;
    end = SkipDigits(fraction);
  }
  if (intEnd == mantissa && (!fraction || end == fraction)) return 0.0;
  const char* exponent = nullptr;
  if (*end == 'e' || *end == 'E')
  {
    const char* e = end + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsDigit(*e))
    {
      exponent = end + 1;
      end = SkipDigits(e);
    }
  }

  double value = 0.0;
  const std::from_chars_result result = std::from_chars(mantissa, end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range)
  {
    // Huge or tiny: the decimal magnitude of the first significant digit tells which.
    const char* first = mantissa;
    while (first < intEnd && *first == '0') ++first;
    long long magnitude = exponent ? ParseInt(exponent) : 0;
    if (first < intEnd) magnitude += intEnd - first;
    else if (fraction)
    {
      const char* f = fraction;
      while (f < end && *f == '0') ++f;
      magnitude -= f - fraction;
    }
    value = magnitude > 0 ? DBL_MAX : 0.0;
  }
  else if (result.ec != std::errc())
  {
    value = 0.0;
  }
  return negative ? -value : value;
}

bool IPlugXML::IsWord(const char* text, const char* word)
{
  if (!text || !word) return false;
  for (; *text && *word; ++text, ++word)
    if (LowerAscii(*text) != LowerAscii(*word)) return false;
  return *text == *word;
}

int IPlugXML::FindWord(const char* text, const char* const* words, int count)
{
  for (int i = 0; i < count; ++i)
    if (IsWord(text, words[i])) return i;
  return -1;
}

int IPlugXML::LawFromWord(const char* word)
{
  return FindWord(word, kLawWords, (int)(sizeof(kLawWords) / sizeof(kLawWords[0]))) + 1;
}

int32_t IPlugXML::ImageID(const char* name)
{
  uint32_t h = 0;
  for (const char* p = name ? name : ""; *p; ++p) h = h * 101u + (uint32_t)(int32_t)(signed char)*p;
  return (int32_t)h;
}
