#include "platform/locale.h"

#include <cstdlib>
#include <utility>

#include "util/U_Registry.h"
#include "util/cp1250.h"

namespace ventor::platform {

namespace {

std::string ToCp1250(const QString& text) { return util::Utf8ToCp1250(text.toStdString()); }

// One character of the locale as a code page 1250 byte; blanks that code page 1250 lacks
// (narrow and thin no-break spaces) become the no-break space.
char SeparatorChar(const QString& text, char fallback) {
  if (text.isEmpty()) return fallback;
  const QChar c = text.at(0);
  if (c.isSpace() && c != QChar(' ')) return '\xA0';
  const std::string b = ToCp1250(QString(c));
  return b.size() == 1 && b != "?" ? b[0] : fallback;
}

// The first character after the first field of a pattern that is neither a letter nor a
// blank: the separator of its parts.
char PatternSeparator(const QString& pattern, char fallback) {
  bool field = false;
  for (QChar c : pattern) {
    if (c.isLetter()) {
      field = true;
    } else if (field && !c.isSpace() && c != QChar('\'')) {
      const std::string b = ToCp1250(QString(c));
      return b.size() == 1 ? b[0] : fallback;
    }
  }
  return fallback;
}

// The shape of a currency amount as a string of tokens: '$' the symbol, '1' the number,
// '-' the minus sign, ' ' a blank, and parentheses.
std::string CurrencyShape(const QLocale& locale, double value) {
  const QString text = locale.toCurrencyString(value);
  const QString symbol = locale.currencySymbol();
  std::string shape;
  for (qsizetype i = 0; i < text.size();) {
    if (!symbol.isEmpty() && text.mid(i, symbol.size()) == symbol) {
      shape += '$';
      i += symbol.size();
      continue;
    }
    const QChar c = text.at(i++);
    char token = 0;
    if (c.isDigit()) token = '1';
    else if (c == QChar('-') || QString(c) == locale.negativeSign()) token = '-';
    else if (c == QChar('(') || c == QChar(')')) token = static_cast<char>(c.unicode());
    else if (c.isSpace()) token = ' ';
    else if (QString(c) == locale.decimalPoint() || QString(c) == locale.groupSeparator()) token = '1';
    if (token && !(shape.size() && shape.back() == token && (token == '1' || token == ' '))) shape += token;
  }
  return shape;
}

int CurrencyDecimals(const QLocale& locale) {
  const QString text = locale.toCurrencyString(1.0);
  const qsizetype p = text.indexOf(locale.decimalPoint());
  if (p < 0) return 0;
  int n = 0;
  for (qsizetype i = p + locale.decimalPoint().size(); i < text.size() && text.at(i).isDigit(); ++i) ++n;
  return n;
}

}  // namespace

std::string ConvertQtPattern(const QString& pattern) {
  std::string out;
  const qsizetype n = pattern.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = pattern.at(i);
    if (c == QChar('\'')) {
      // A quoted literal; two quotes stand for one.
      std::string literal;
      qsizetype j = i + 1;
      if (j < n && pattern.at(j) == QChar('\'')) {
        literal = "'";
        j += 1;
      } else {
        for (; j < n; ++j) {
          if (pattern.at(j) == QChar('\'')) {
            if (j + 1 < n && pattern.at(j + 1) == QChar('\'')) {
              literal += '\'';
              ++j;
              continue;
            }
            ++j;
            break;
          }
          literal += ToCp1250(QString(pattern.at(j)));
        }
      }
      if (!literal.empty()) out += (literal.find('"') == std::string::npos ? "\"" + literal + "\"" : "'" + literal + "'");
      i = j;
      continue;
    }
    qsizetype run = 1;
    while (i + run < n && pattern.at(i + run) == c) ++run;
    const char16_t u = c.unicode();
    auto repeat = [](char letter, qsizetype count) { return std::string(static_cast<size_t>(count), letter); };
    if (u == 'd') out += repeat('d', std::min<qsizetype>(run, 4));
    else if (u == 'M') out += repeat('m', std::min<qsizetype>(run, 4));
    else if (u == 'y') out += "yyyy";
    else if (u == 'h' || u == 'H') out += repeat('h', std::min<qsizetype>(run, 2));
    else if (u == 'm') out += repeat('n', std::min<qsizetype>(run, 2));
    else if (u == 's') out += repeat('s', std::min<qsizetype>(run, 2));
    else if (u == 'z') out += run == 1 ? "z" : "zzz";
    else if (u == 'A' || u == 'a') {
      out += "ampm";
      if (i + 1 < n && (pattern.at(i + 1) == QChar('P') || pattern.at(i + 1) == QChar('p'))) run = 2;
    } else if (u == 't') {
      while (!out.empty() && out.back() == ' ') out.pop_back();  // the zone and the blank before it
    } else if (c.isLetter()) {
      out += "\"" + ToCp1250(pattern.mid(i, run)) + "\"";
    } else if (u == '"') {
      out += "'\"'";
    } else {
      out += ToCp1250(pattern.mid(i, run));
    }
    i += run;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

QLocale ResolveLocale(const std::string& name) {
  std::string n = name;
  if (n.empty()) {
    if (const char* env = std::getenv("VENTOR_LOCALE"); env && *env) n = env;
  }
  QLocale locale = n.empty() ? QLocale::system() : QLocale(QString::fromStdString(n));
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) locale = QLocale(QStringLiteral("cs_CZ"));
  return locale;
}

util::FormatSettings FormatsFromLocale(const QLocale& l) {
  util::FormatSettings fs;
  fs.decimalSeparator = SeparatorChar(l.decimalPoint(), ',');
  fs.thousandSeparator = SeparatorChar(l.groupSeparator(), '\xA0');
  const QString shortDate = l.dateFormat(QLocale::ShortFormat);
  fs.shortDateFormat = ConvertQtPattern(shortDate);
  fs.dateSeparator = PatternSeparator(shortDate, '.');
  fs.longDateFormat = ConvertQtPattern(l.dateFormat(QLocale::LongFormat));
  const QString longTime = l.timeFormat(QLocale::LongFormat);
  fs.longTimeFormat = ConvertQtPattern(longTime);
  fs.shortTimeFormat = ConvertQtPattern(l.timeFormat(QLocale::ShortFormat));
  fs.timeSeparator = PatternSeparator(longTime, ':');
  fs.timeAMString = ToCp1250(l.amText());
  fs.timePMString = ToCp1250(l.pmText());
  fs.currencyString = ToCp1250(l.currencySymbol());
  fs.currencyDecimals = CurrencyDecimals(l);
  // The positions of the platform the packages come from: CurrencyFormat 0 "$1", 1 "1$",
  // 2 "$ 1", 3 "1 $"; NegCurrFormat 0..15 as listed.
  static const char* const kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static const char* const kNegative[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)",  "-1$",   "1-$",   "1$-",
                                          "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1",  "1- $",  "($ 1)", "(1 $)"};
  const std::string positive = CurrencyShape(l, 1.0);
  for (int k = 0; k < 4; ++k)
    if (positive == kPositive[k]) fs.currencyFormat = k;
  const std::string negative = CurrencyShape(l, -1.0);
  static const int kNegativeByPositive[] = {1, 5, 9, 8};
  fs.negCurrFormat = kNegativeByPositive[fs.currencyFormat];
  for (int k = 0; k < 16; ++k)
    if (negative == kNegative[k]) fs.negCurrFormat = k;
  for (int m = 0; m < 12; ++m) {
    fs.shortMonthNames[static_cast<size_t>(m)] = ToCp1250(l.standaloneMonthName(m + 1, QLocale::ShortFormat));
    fs.longMonthNames[static_cast<size_t>(m)] = ToCp1250(l.standaloneMonthName(m + 1, QLocale::LongFormat));
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;  // index 0 is Sunday, Qt counts from Monday
    fs.shortDayNames[static_cast<size_t>(d)] = ToCp1250(l.dayName(qtDay, QLocale::ShortFormat));
    fs.longDayNames[static_cast<size_t>(d)] = ToCp1250(l.dayName(qtDay, QLocale::LongFormat));
  }
  return fs;
}

QLocale InitLocale(const std::string& name) {
  const QLocale locale = ResolveLocale(name);
  util::Formats() = FormatsFromLocale(locale);
  // Qt's own controls (spin boxes of sizes, calendars) show numbers in the same formats.
  QLocale::setDefault(locale);
  return locale;
}

std::optional<util::FormatSettings> PackageFormatsFor(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (auto builtIn = util::BuiltinFormats(name)) return builtIn;
  const QLocale locale(QString::fromStdString(name));
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return std::nullopt;
  return FormatsFromLocale(locale);
}

std::string LocaleIdText(const QLocale& locale) {
  static const std::pair<const char*, unsigned> kIds[] = {
      {"cs_CZ", 0x0405}, {"sk_SK", 0x041B}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"de_DE", 0x0407},
      {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"pl_PL", 0x0415}, {"hu_HU", 0x040E}, {"fr_FR", 0x040C},
      {"it_IT", 0x0410}, {"es_ES", 0x0C0A}, {"nl_NL", 0x0413}, {"ru_RU", 0x0419}, {"uk_UA", 0x0422},
  };
  const std::string name = locale.name().toStdString();
  unsigned id = 0x1000;
  for (const auto& [n, v] : kIds)
    if (name == n) id = v;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", id);
  return buf;
}

bool PublishLocale(const QLocale& locale) {
  const std::string key = "Control Panel\\International";
  const std::string id = LocaleIdText(locale);
  try {
    if (util::RegKeyReadString(util::HKEY_CURRENT_USER, key, "Locale", {}) == id) return true;
  } catch (const util::RegistryError&) {
    // a value of another type is replaced
  }
  try {
    util::RegKeyWriteString(util::HKEY_CURRENT_USER, key, "Locale", id);
    return util::RegKeyReadString(util::HKEY_CURRENT_USER, key, "Locale", {}) == id;
  } catch (const util::RegistryError&) {
    return false;
  }
}

}  // namespace ventor::platform
