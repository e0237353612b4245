// Program resources looked up by their numeric ids: string tables, icons and cursors. Each
// program lists its own in tables; the pictures live in Qt resource files (.qrc).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>

#include <span>

namespace ui {

struct StringResource {
    int id;
    const char* text;  // UTF-8, exactly as shown (trailing and double blanks included)
};

struct PictureResource {
    int id;
    const char* path;  // Qt resource path, e.g. ":/trimora/icon128.xpm"
    int hotX = 0;      // cursor hot spot
    int hotY = 0;
};

// The string with `id`, or an empty string when the table has none.
QString LoadStringResource(std::span<const StringResource> table, int id);
// A null icon or the default arrow cursor when `id` is missing.
QIcon LoadIconResource(std::span<const PictureResource> table, int id);
QCursor LoadCursorResource(std::span<const PictureResource> table, int id);

}  // namespace ui
