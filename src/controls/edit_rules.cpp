#include "controls/edit_rules.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <string>

#include "util/datetime.h"
#include "util/formats.h"

namespace ventor::controls {

// ---- Numbers ----------------------------------------------------------------------------------

NormalizedNumber NormalizeNumberText(const QString& text, QChar separator, int decimalShow, int decimal) {
  NormalizedNumber out;
  if (text.isEmpty()) return out;
  QString t = text;
  const bool negative = t.startsWith(QChar('-'));
  if (negative) t.remove(0, 1);
  // Without decimals the fraction goes, all of it: a long one cut after nine places would leave
  // its other digits in the number.
  if (decimal <= 0) {
    const qsizetype at = t.indexOf(separator);
    if (at >= 0) t.truncate(at);
  }
  if (t.startsWith(separator)) t.prepend(QChar('0'));
  QString whole, fraction;
  bool inFraction = false;
  for (QChar c : t) {
    if (c == separator && !inFraction) {
      inFraction = true;
    } else if (c >= QChar('0') && c <= QChar('9')) {
      (inFraction ? fraction : whole).append(c);
    }
  }
  // The whole-number part without its leading zeros; none at all is no number.
  if (whole.isEmpty()) {
    out.error = true;
    whole = QStringLiteral("0");
  } else {
    qsizetype firstNonZero = 0;
    while (firstNonZero < whole.size() && whole[firstNonZero] == QChar('0')) ++firstNonZero;
    whole = firstNonZero == whole.size() ? QStringLiteral("0") : whole.mid(firstNonZero);
  }
  if (decimal > 0) {
    fraction = fraction.left(decimal);
    while (fraction.size() < decimal) fraction.append(QChar('0'));
    inFraction = true;
  }
  if (decimal < decimalShow) {
    while (fraction.size() < decimalShow) fraction.append(QChar('0'));
    inFraction = true;
  }
  out.text = whole;
  if (inFraction) out.text += separator + fraction;
  const bool zero = whole == QLatin1String("0") &&
                    std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == QChar('0'); });
  if (negative && !zero) out.text.prepend(QChar('-'));
  return out;
}

QString GroupDigits(const QString& text, QChar separator, int groupSize, int decimalShow, bool decimals) {
  const qsizetype at = text.indexOf(separator);
  const QString whole = at < 0 ? text : text.left(at);
  QString grouped;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    const qsizetype fromRight = whole.size() - i;
    if (i > 0 && groupSize > 0 && fromRight % groupSize == 0) grouped += QChar(' ');
    grouped += whole[i];
  }
  if (decimals && at >= 0 && decimalShow > 0) grouped += separator + text.mid(at + 1, decimalShow);
  return grouped;
}

QString JoinCurrency(const QString& number, const QString& currency, TCurrencyPos position) {
  switch (position) {
    case TCurrencyPos::ncCurr_Right: return number + QChar(' ') + currency;
    case TCurrencyPos::ncCurr_Left: return currency + QChar(' ') + number;
    case TCurrencyPos::ncCurrRight: return number + currency;
    case TCurrencyPos::ncCurrLeft: return currency + number;
  }
  return number;
}

std::optional<Currency> TextToCurrency(const QString& text, QChar separator) {
  if (separator.unicode() > 0x7F) return std::nullopt;
  util::FormatSettings fs = util::Formats();
  fs.decimalSeparator = static_cast<char>(separator.unicode());
  const QByteArray bytes = text.toLatin1();
  if (QString::fromLatin1(bytes) != text) return std::nullopt;
  return util::ParseCurrency(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), fs);
}

QString CurrencyToText(Currency value, QChar separator) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  QString text = QString::number(magnitude / kCurrencyScale);
  QString fraction = QStringLiteral("%1").arg(magnitude % kCurrencyScale, 4, 10, QChar('0'));
  while (fraction.endsWith(QChar('0'))) fraction.chop(1);
  if (!fraction.isEmpty()) text += separator + fraction;
  return negative ? QChar('-') + text : text;
}

QString CurrencyToGrouped(Currency value, QChar separator, QChar thousands) {
  const bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  magnitude = (magnitude + 50) / 100;  // hundredths, half away from zero
  const QString whole = QString::number(magnitude / 100);
  QString grouped;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += thousands;
    grouped += whole[i];
  }
  grouped += separator + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar('0'));
  return negative && magnitude != 0 ? QChar('-') + grouped : grouped;
}

// ---- Masks ------------------------------------------------------------------------------------

namespace {

bool IsPlace(QChar m) { return m == QChar('0') || m == QChar('9'); }
bool IsDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// The first digit place at or after pos, or -1.
int PlaceFrom(const QString& body, int pos) {
  for (int i = std::max(0, pos); i < body.size(); ++i)
    if (IsPlace(body[i])) return i;
  return -1;
}

// The last digit place before pos, or -1.
int PlaceBefore(const QString& body, int pos) {
  for (int i = std::min(pos, static_cast<int>(body.size())) - 1; i >= 0; --i)
    if (IsPlace(body[i])) return i;
  return -1;
}

// One past the last place of the group (run of digit places) that holds place p.
int GroupEnd(const QString& body, int p) {
  int end = p;
  while (end < body.size() && IsPlace(body[end])) ++end;
  return end;
}

// The text laid over the mask with the caret inside it, and the places of a selection emptied
// with the caret at its start.
MaskState Prepared(const MaskState& state, const QString& mask, int selStart, int selLength) {
  const QString body = MaskBody(mask);
  const int size = static_cast<int>(body.size());
  MaskState out{ApplyMask(state.text, mask), std::clamp(state.caret, 0, size)};
  if (selLength <= 0) return out;
  for (int i = std::max(0, selStart); i < std::min(size, selStart + selLength); ++i)
    if (IsPlace(body[i])) out.text[i] = QChar('_');
  out.caret = std::clamp(selStart, 0, size);
  return out;
}

// Removes the digit at place p; the group's following digits close up.
void RemoveAt(QString& text, const QString& body, int p, bool delShift) {
  if (!delShift) {
    text[p] = QChar('_');
    return;
  }
  const int end = GroupEnd(body, p);
  for (int i = p; i + 1 < end; ++i) text[i] = text[i + 1];
  text[end - 1] = QChar('_');
}

}  // namespace

QString MaskBody(const QString& mask) {
  // The quarter-hour mask writes its minutes as "15"; they are digit places like any others.
  if (mask == QLatin1String("!99:15")) return QStringLiteral("99:99");
  if (mask.startsWith(QChar('!')) || mask.startsWith(QChar('?'))) return mask.mid(1);
  return mask;
}

QString ApplyMask(const QString& text, const QString& mask) {
  const QString body = MaskBody(mask);
  QString out(body.size(), QChar('_'));
  for (int i = 0; i < body.size(); ++i) {
    if (!IsPlace(body[i]))
      out[i] = body[i];
    else if (i < text.size() && IsDigit(text[i]))
      out[i] = text[i];
  }
  return out;
}

MaskState MaskType(const MaskState& state, int selStart, int selLength, QChar ch, const QString& mask) {
  if (!IsDigit(ch) && ch != QChar(' ')) return Prepared(state, mask, 0, 0);
  const QString body = MaskBody(mask);
  MaskState out = Prepared(state, mask, selStart, selLength);
  const int p = PlaceFrom(body, out.caret);
  if (p < 0) return out;
  if (ch == QChar(' ')) {
    out.text[p] = QChar('_');
  } else if (out.text[p] == QChar('_')) {
    out.text[p] = ch;
  } else {
    for (int i = GroupEnd(body, p) - 1; i > p; --i) out.text[i] = out.text[i - 1];
    out.text[p] = ch;
  }
  const int next = PlaceFrom(body, p + 1);
  out.caret = next < 0 ? p + 1 : next;
  return out;
}

namespace {

// Backspace (before) or Delete: a selection is emptied, else one digit goes.
MaskState Erase(const MaskState& state, int selStart, int selLength, const QString& mask, bool delShift, bool before) {
  const QString body = MaskBody(mask);
  MaskState out = Prepared(state, mask, selStart, selLength);
  if (selLength > 0) return out;
  const int p = before ? PlaceBefore(body, out.caret) : PlaceFrom(body, out.caret);
  if (p < 0) return out;
  RemoveAt(out.text, body, p, delShift);
  if (before) out.caret = p;
  return out;
}

}  // namespace

MaskState MaskBackspace(const MaskState& state, int selStart, int selLength, const QString& mask, bool delShift) {
  return Erase(state, selStart, selLength, mask, delShift, true);
}

MaskState MaskDelete(const MaskState& state, int selStart, int selLength, const QString& mask, bool delShift) {
  return Erase(state, selStart, selLength, mask, delShift, false);
}

int FirstEmptyPlace(const QString& text) {
  const qsizetype at = text.indexOf(QChar('_'));
  return at < 0 ? static_cast<int>(text.size()) : static_cast<int>(at);
}

Clock Clock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  Clock c;
  c.year = now.date().year();
  c.month = now.date().month();
  c.day = now.date().day();
  c.hour = now.time().hour();
  c.minute = now.time().minute();
  c.second = now.time().second();
  c.millisecond = now.time().msec();
  return c;
}

namespace {

struct Part {
  int start = 0, length = 0;
  bool empty = true;
  int value = 0;
};

QList<Part> Parts(const QString& text, const QString& body) {
  QList<Part> parts;
  for (int i = 0; i < body.size();) {
    if (!IsPlace(body[i])) {
      ++i;
      continue;
    }
    Part part;
    part.start = i;
    for (; i < body.size() && IsPlace(body[i]); ++i) {
      if (IsDigit(text[i])) {
        part.empty = false;
        part.value = part.value * 10 + (text[i].unicode() - '0');
      }
    }
    part.length = i - part.start;
    parts.append(part);
  }
  return parts;
}

QString Padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QChar('0')); }

// The text with each part replaced by its new digits (a part of "_" shows empty).
QString Join(QString text, const QList<Part>& parts, const QList<QString>& digits) {
  for (qsizetype i = 0; i < parts.size(); ++i) text.replace(parts[i].start, parts[i].length, digits[i]);
  return text;
}

constexpr std::array<const char*, 3> kDateMasks = {"!99.99.9999", "!99.99.99", "!99.99"};
constexpr std::array<const char*, 5> kTimeMasks = {"!99:99", "?99:99", "!99:15", "!99:99:99", "!99:99:99.999"};

}  // namespace

QString ReviseMaskText(const QString& text, const QString& mask, TMaskOn mode, bool onEnter, const Clock& now) {
  const bool isDate =
      std::any_of(kDateMasks.begin(), kDateMasks.end(), [&](const char* m) { return mask == QLatin1String(m); });
  const bool isTime =
      std::any_of(kTimeMasks.begin(), kTimeMasks.end(), [&](const char* m) { return mask == QLatin1String(m); });
  if ((!isDate && !isTime) || mode == TMaskOn::moNone) return text;
  const QString body = MaskBody(mask);
  if (text.size() != body.size()) return text;
  const QString masked = ApplyMask(text, mask);
  const QList<Part> parts = Parts(masked, body);
  const bool anyDigit = std::any_of(parts.begin(), parts.end(), [](const Part& p) { return !p.empty; });

  if (mode == TMaskOn::moSystem && !anyDigit) {
    QList<QString> digits;
    const std::array<int, 4> values = isDate ? std::array<int, 4>{now.day, now.month, now.year, 0}
                                             : std::array<int, 4>{now.hour, now.minute, now.second, now.millisecond};
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const int v = values[static_cast<size_t>(i)];
      digits.append(Padded(parts[i].length == 2 ? v % 100 : v, parts[i].length));
    }
    return Join(masked, parts, digits);
  }
  const bool sys = mode == TMaskOn::moRevisionSys || mode == TMaskOn::moSystem;
  const bool special = mode == TMaskOn::moRevisionSpec && !onEnter;
  const int emptyFill = sys || special ? 99 : 0;

  if (isDate) {
    if (special && !anyDigit) return masked;
    int day = parts[0].empty ? emptyFill : parts[0].value;
    if (!parts[0].empty) {
      if (day == 0)
        day = 1;
      else if (day >= 32)
        day = sys ? now.day : day % 10;
    }
    int month = parts[1].empty ? emptyFill : parts[1].value;
    if (!parts[1].empty) {
      if (month == 0)
        month = 1;
      else if (month >= 13)
        month = sys || special ? now.month : month % 10;
    }
    int year = now.year, yearDigits = 0;
    if (parts.size() > 2) {
      yearDigits = parts[2].length;
      const int v = parts[2].value;
      if (yearDigits == 4) {
        if (parts[2].empty || (v >= 100 && v <= 999))
          year = now.year;
        else if (v <= 19)
          year = 2000 + v;
        else if (v <= 99)
          year = 1900 + v;
        else
          year = v;
      } else {
        year = (now.year / 100) * 100 + (parts[2].empty ? now.year % 100 : v);
      }
    }
    // An empty part that stays 0 empties the field; "99" is the month's last day.
    if (day == 0 || month == 0) return ApplyMask(QString(), mask);
    if (month > 12) month = now.month;
    day = std::min(day, util::DaysInMonth(year, month));
    QList<QString> digits{Padded(day, 2), Padded(month, 2)};
    if (parts.size() > 2) digits.append(Padded(yearDigits == 4 ? year : year % 100, yearDigits));
    return Join(masked, parts, digits);
  }

  // Times: an empty part's fill goes through the range rule like a typed value.
  const bool quarter = mask == QLatin1String("!99:15");
  const bool duration = mask.startsWith(QChar('?'));
  QList<QString> digits;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    if (i == 3) {  // milliseconds
      digits.append(Padded(p.empty ? (sys || special ? 999 : 0) : p.value, 3));
      continue;
    }
    int v = p.empty ? emptyFill : p.value;
    if (i == 0) {
      if (duration) {
        if (v >= 100) v = 0;
      } else if (v >= 25) {
        v = sys ? now.hour : v % 10;
      }
    } else if (i == 1 && quarter) {
      if (v != 0 && v != 15 && v != 30 && v != 45) {
        digits.append(QStringLiteral("__"));
        continue;
      }
    } else if (v >= 61) {
      v = sys ? (i == 1 ? now.minute : now.second) : v % 10;
    }
    digits.append(Padded(v, 2));
  }
  return Join(masked, parts, digits);
}

// ---- Drop-down items --------------------------------------------------------------------------

QList<ComboEntry> ComboEntries(const QString& items) {
  QList<ComboEntry> entries;
  for (const QString& piece : items.split(QChar('|'), Qt::SkipEmptyParts)) {
    const qsizetype at = piece.indexOf(QChar(0x2021));  // "‡"
    if (at < 0)
      entries.append({piece, piece});
    else
      entries.append({piece.left(at) + piece.mid(at + 1), piece.left(at)});
  }
  return entries;
}

QString ComboItem(const QString& items, int n) {
  const QList<ComboEntry> entries = ComboEntries(items);
  return n >= 0 && n < entries.size() ? entries[n].value : QString();
}

QString ComboItemByKey(const QString& items, const QString& text, QChar key) {
  QStringList matching;
  for (const ComboEntry& e : ComboEntries(items))
    if (!e.value.isEmpty() && e.value[0].toUpper() == key.toUpper()) matching.append(e.value);
  if (matching.isEmpty()) return text;
  const qsizetype at = matching.indexOf(text);
  return at < 0 || at + 1 >= matching.size() ? matching.front() : matching[at + 1];
}

}  // namespace ventor::controls
