// UTF-16 text of the core (std::u16string) in and out of Qt's QString, which holds UTF-16 too:
// the code units are copied as they are.
#pragma once

#include <QString>

#include <string>
#include <string_view>

inline QString to_qstring(std::u16string_view s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

inline std::u16string to_u16string(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
