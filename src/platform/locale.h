// The user's locale as the program's number and date formats.
//
// Packages come from Czech programs, so a computer without a locale of its own (the C or
// POSIX locale) and a locale name that Qt does not know work as Czech (cs_CZ). The formats are
// written in the pattern letters of util::FormatDateTime (d, m, y; minutes are n) and their
// texts in code page 1250, like every text of the text layer.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <string>

#include "util/formats.h"

namespace ventor::platform {

// The locale the program works in: `name` (e.g. "sk_SK", from --locale) when it is not empty,
// else $VENTOR_LOCALE, else the system's; C, POSIX and unknown names give cs_CZ.
QLocale ResolveLocale(const std::string& name = {});
// The locale's separators, date and time patterns, names and currency.
util::FormatSettings FormatsFromLocale(const QLocale& locale);
// Sets util::Formats() and Qt's default locale from ResolveLocale(name) and returns that locale.
QLocale InitLocale(const std::string& name = {});
// The formats of a locale name for reading package values (util::PackageFormats()): the
// built-in ones of cs, sk, de and en, which do not depend on Qt's locale data, else Qt's;
// nothing for a name Qt does not know.
std::optional<util::FormatSettings> PackageFormatsFor(const std::string& name);

// A Qt date or time pattern ("dd.MM.yy", "h:mm AP") in the letters of util::FormatDateTime
// ("dd.mm.yyyy", "h:nn ampm"). Years always get four digits, as the source programs' users
// are used to; the time zone is left out.
std::string ConvertQtPattern(const QString& pattern);

// The locale's Windows identifier as eight hexadecimal digits ("00000405" for Czech,
// "0000041B" for Slovak); "00001000" (no identifier) for locales outside the table.
std::string LocaleIdText(const QLocale& locale);
// Records the locale where the computer window looks for the user's language
// (HKEY_CURRENT_USER\Control Panel\International, "Locale"), unless it is there already.
// False when the registry store cannot take it.
bool PublishLocale(const QLocale& locale);

}  // namespace ventor::platform
