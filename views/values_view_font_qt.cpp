/*
 * Builds the values views' font from the settings, turning the stored CP1251 font name into a Qt
 * family and keeping the pixel size and the weight in valid ranges.
 */
#include "views/values_views.h"

#include "base/encoding.h"
#include "base/settings.h"

#include <algorithm>

int values_view_font_size() { return std::max(1, settings().font_size); }

QFont values_view_font()
{
    const Settings& s = settings();
    const std::u16string family = cp1251_to_utf16(s.font_name);
    QFont font(QString::fromStdU16String(family));
    // Uses the clamped size, so a zero or negative "Font size" setting still gives a 1-pixel font.
    font.setPixelSize(values_view_font_size());
    // Windows weights run 100..900 like Qt's; 0 means the default.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(s.font_weight > 0 ? s.font_weight : 400, 100, 900)));
    font.setItalic(s.font_italic != 0);
    return font;
}
