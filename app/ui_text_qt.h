// The catalogue's text of a key as a QString, in the interface language.
#pragma once

#include "base/text_catalogue.h"

#include <QString>

#include <string_view>

inline QString ui_text(std::string_view key)
{
    const std::string_view s = text(key);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
