/*
 * Looks up strings, icons and cursors by number in tables the caller passes; the first entry with
 * the id wins, and an unknown id gives an empty string, an empty icon or the plain arrow.
 */
#include "ui/resources.h"

#include <QPixmap>

namespace ui {
namespace {

const PictureResource* FindPicture(std::span<const PictureResource> table, int id) {
    for (const PictureResource& entry : table)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace

QString LoadStringResource(std::span<const StringResource> table, int id) {
    for (const StringResource& entry : table)
        if (entry.id == id) return QString::fromUtf8(entry.text);
    return {};
}

QIcon LoadIconResource(std::span<const PictureResource> table, int id) {
    const PictureResource* entry = FindPicture(table, id);
    return entry != nullptr ? QIcon(QString::fromUtf8(entry->path)) : QIcon();
}

QCursor LoadCursorResource(std::span<const PictureResource> table, int id) {
    const PictureResource* entry = FindPicture(table, id);
    if (entry == nullptr) return QCursor(Qt::ArrowCursor);
    const QPixmap picture(QString::fromUtf8(entry->path));
    // The id is known but its picture did not load: a stock four-way arrow stands in.
    if (picture.isNull()) return QCursor(Qt::SizeAllCursor);
    return QCursor(picture, entry->hotX, entry->hotY);
}

}  // namespace ui
