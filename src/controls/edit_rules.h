// The rules of the labelled edit that need no window: number texts and their display, the
// digit masks with the revision of dates and times, and the drop-down items.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ventor::controls {

// ---- Numbers ----------------------------------------------------------------------------------

// An amount in ten-thousandths, as the edit keeps its value: exact to four decimals.
using Currency = int64_t;
inline constexpr Currency kCurrencyScale = 10000;

struct NormalizedNumber {
  QString text;
  bool error = false;  // the whole-number part could not be read
};
// A number text brought to its canonical form: digits and one separator, no leading zeros,
// exactly `decimal` decimals (when above 0), at least `decimalShow` shown, a minus only on a
// value that is not 0. With separator ',', 2 and 2: "1234,5" gives "1234,50", ",5" "0,50",
// "-0" "0,00", "12,345" "12,34". Without decimals the whole fraction goes. An empty text stays
// empty.
NormalizedNumber NormalizeNumberText(const QString& text, QChar separator, int decimalShow, int decimal);

// The digits before the separator in groups of groupSize from the right, divided by a blank
// (a leading minus counts as a digit, so -123 in groups of 3 is "- 123"); then the separator
// and at most decimalShow decimals, or none when decimals is false. groupSize 0 groups nothing.
QString GroupDigits(const QString& text, QChar separator, int groupSize, int decimalShow, bool decimals);

// Where the currency text stands beside the number: "1 Kč", "Kč 1", "1Kč", "Kč1".
enum class TCurrencyPos { ncCurr_Right, ncCurr_Left, ncCurrRight, ncCurrLeft };
QString JoinCurrency(const QString& number, const QString& currency, TCurrencyPos position);

// A number text (optional blanks, sign, digits, the separator or a point) as an amount rounded
// to four decimals; nullopt when it is no number or out of range.
std::optional<Currency> TextToCurrency(const QString& text, QChar separator);
// The amount in the shortest form: "12,5", "-3", "0,0001".
QString CurrencyToText(Currency value, QChar separator);
// The amount with thousands separators and two decimals: "1 234,50".
QString CurrencyToGrouped(Currency value, QChar separator, QChar thousands);

// ---- Masks ------------------------------------------------------------------------------------

// A mask's digit places are "0" and "9"; every other character is a literal shown as it is.
// A leading "!" or "?" marks a date or time mask and is no part of what is shown.
QString MaskBody(const QString& mask);
// The text laid over the mask: cut to the mask's length, literals as the mask has them, digit
// places keep a digit of the text or show "_".
QString ApplyMask(const QString& text, const QString& mask);

// A masked text with its caret, before and after an edit.
struct MaskState {
  QString text;
  int caret = 0;
};
// A digit (or a blank, which empties a place) typed at the caret, over a selection of selLength
// from selStart when selLength > 0: the selection's places are emptied first. An empty place
// takes the digit; a full one takes it and the group's following digits move on by one (the
// last falls off). The caret then stands before the next digit place. Other characters change
// nothing.
MaskState MaskType(const MaskState& state, int selStart, int selLength, QChar ch, const QString& mask);
// Backspace: the digit before the caret (or the selection) is emptied, or removed with the
// group's following digits closing up when delShift is set; the caret goes to its place.
MaskState MaskBackspace(const MaskState& state, int selStart, int selLength, const QString& mask, bool delShift);
// Delete: the same for the digit at the caret; the caret stays.
MaskState MaskDelete(const MaskState& state, int selStart, int selLength, const QString& mask, bool delShift);
// The first empty place, or the end of the text when all are filled.
int FirstEmptyPlace(const QString& text);

// When a masked field's text is revised (TMaskOn).
enum class TMaskOn { moNone, moRevision, moRevisionSpec, moRevisionSys, moSystem };

// The moment the revision fills in: today's date and the time of day.
struct Clock {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  static Clock Now();
};

// Revises the text of a date or time mask ("!99.99.9999", "!99.99.99", "!99.99", "!99:99",
// "?99:99", "!99:15", "!99:99:99", "!99:99:99.999"); any other mask, mode None, and a text that
// does not fit leave the text as it is. onEnter tells entering from leaving.
QString ReviseMaskText(const QString& text, const QString& mask, TMaskOn mode, bool onEnter, const Clock& now);

// ---- Drop-down items --------------------------------------------------------------------------

// The non-empty pieces of items between vertical bars, each as shown (its first "‡" removed)
// and as its value (its text before that "‡").
struct ComboEntry {
  QString shown, value;
};
QList<ComboEntry> ComboEntries(const QString& items);
// The value of the n-th entry (from 0); empty when there is none.
QString ComboItem(const QString& items, int n);
// Among the entries whose value begins with key (without regard to letter case), the one after
// the entry equal to text; the first such one after the last, or when text is none of them;
// text unchanged when no entry begins with key.
QString ComboItemByKey(const QString& items, const QString& text, QChar key);

}  // namespace ventor::controls
