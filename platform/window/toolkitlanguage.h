#pragma once
// Qt's own texts in the program's language: the file, print and page-setup
// dialogs and the standard buttons of message boxes ("OK", "Cancel", "Open")
// come from Qt, which speaks English unless its own catalogue of the language
// is installed. The catalogue lies in Qt's translations folder (Debian:
// qt6-translations-l10n).

namespace plat::win {

enum class ToolkitLanguage { kEnglish, kChinese };

// Installs Qt's Simplified Chinese catalogue, or takes it away for English.
// False when the Chinese catalogue cannot be found or read; Qt's texts then
// stay English. Widgets built before follow once events have been handled.
bool SetToolkitLanguage(ToolkitLanguage language);

}  // namespace plat::win
