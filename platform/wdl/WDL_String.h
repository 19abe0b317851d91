// A growable text value; stands in for the utility string class in the framework's signatures.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

class WDL_String
{
public:
  WDL_String(const char* text = "") { Set(text); }
  WDL_String(const WDL_String&) = default;
  WDL_String& operator=(const WDL_String&) = default;

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return (int)mText.size(); }

  // Copies at most maxLen bytes of text when maxLen > 0; a null text empties the string.
  void Set(const char* text, int maxLen = 0)
  {
    if (!text) { mText.clear(); return; }
    if (maxLen > 0) mText.assign(text, strnlen(text, (size_t)maxLen));
    else mText.assign(text);
  }
  void Append(const char* text, int maxLen = 0)
  {
    if (!text) return;
    if (maxLen > 0) mText.append(text, strnlen(text, (size_t)maxLen));
    else mText.append(text);
  }
  // Formats like snprintf, never truncating below maxLen - 1 characters.
  void SetFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
  {
    if (maxLen <= 0) { mText.clear(); return; }
    std::string buf((size_t)maxLen, '\0');
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(&buf[0], (size_t)maxLen, fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;
    buf.resize((size_t)(n < maxLen ? n : maxLen - 1));
    mText.swap(buf);
  }
  void SetLen(int len) { mText.resize(len < 0 ? 0 : (size_t)len); }

  const std::string& Str() const { return mText; }

private:
  static size_t strnlen(const char* s, size_t maxLen)
  {
    size_t n = 0;
    while (n < maxLen && s[n]) ++n;
    return n;
  }
  std::string mText;
};
