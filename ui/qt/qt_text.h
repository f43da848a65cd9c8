#pragma once
// Text at the Qt edge: program strings are single-byte ANSI, Qt's are
// Unicode. Every text crosses here.

#include <QString>
#include <string>

#include "platform/charset.h"

namespace norvane::ui::qt {

inline QString ToQt(const std::string& ansi) { return QString::fromStdString(platform::AnsiToUtf8(ansi)); }
inline std::string FromQt(const QString& text) { return platform::Utf8ToAnsi(text.toStdString()); }

// "&Id:" -> "Id:", "Save && exit" -> "Save & exit": for texts shown where
// '&' has no meaning (tool tips, list headings).
QString WithoutMnemonic(const QString& text);

}  // namespace norvane::ui::qt
