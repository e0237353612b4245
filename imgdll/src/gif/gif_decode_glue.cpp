/*
 * Uses giflib to turn a GIF stream into a description of its first image, then into rows of
 * palette indices. Open walks the records, picking up the transparent index from extensions, until
 * an image descriptor fills the caller's GifFirstImage and sets the row width. That width is 0
 * until then, so ReadRow returns an error before Open has succeeded. The decoder keeps the giflib
 * handle, and its destructor closes it, also after a failed Open.
 */
#include "gif/gif_decode_glue.h"

#include "gif/giflib_compat.h"
#include "imaging_library.h"

namespace imgdll::gif {
namespace {

// giflib pulls its input through this; a count below `size` tells it that the data ended or the
// read failed.
int ReadFromStream(GifFileType* gif, GifByteType* bytes, int size) {
    if (size <= 0) return 0;
    return static_cast<int>(
        std::fread(bytes, 1, static_cast<size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

// The table is cleared first, so a 4-colour map fills entries 0 to 3 and leaves 4 to 255 black. A
// missing or empty map leaves `present` false, by which the reader picks local, global or grey
// colours.
void ExpandColourMap(const ColorMapObject* map, GifColourTable& table) {
    table.present = false;
    table.entries.fill(RgbColour{});
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) return;
    const int count = map->ColorCount < 256 ? map->ColorCount : 256;
    for (int i = 0; i < count; ++i) {
        table.entries[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
    }
    table.present = true;
}

// Reads one extension; remembers the transparent index of a Graphic Control Extension.
bool ReadExtension(GifFileType* gif, int& transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        // block[0] is the length of the data after it. When the block's transparency flag is off,
        // giflib gives NO_TRANSPARENT_COLOR, so a later block can also clear an earlier index.
        if (block[0] >= 4 && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparentIndex = control.TransparentColor;
        }
    }
    // The remaining sub-blocks must be read up to the terminator, where giflib sets `block` to
    // null; otherwise the next record type would be read from inside this extension.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

GifDecoder::~GifDecoder() {
    if (m_gif != nullptr) CloseGifReader(m_gif);
}

int GifDecoder::Open(std::FILE* source, GifFirstImage& image) {
    int error = 0;
    m_gif = DGifOpen(source, ReadFromStream, &error);
    if (m_gif == nullptr) {
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? IMG_ERR_NO_MEMORY : IMG_ERR_BAD_GIF;
    }
    if (m_gif->SWidth <= 0 || m_gif->SHeight <= 0) return IMG_ERR_BAD_GIF;
    image.screenWidth = static_cast<unsigned>(m_gif->SWidth);
    image.screenHeight = static_cast<unsigned>(m_gif->SHeight);
    image.backgroundIndex = static_cast<unsigned>(m_gif->SBackGroundColor);
    ExpandColourMap(m_gif->SColorMap, image.globalColours);

    // A Graphic Control Extension applies to the image that follows it; a later one replaces
    // an earlier one.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(m_gif, &record) == GIF_ERROR) return IMG_ERR_BAD_GIF;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(m_gif, transparentIndex)) return IMG_ERR_BAD_GIF;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return IMG_ERR_BAD_GIF;  // trailer: no image
        if (DGifGetImageDesc(m_gif) == GIF_ERROR) {
            return m_gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM ? IMG_ERR_NO_MEMORY : IMG_ERR_BAD_GIF;
        }
        const GifImageDesc& desc = m_gif->Image;
        if (desc.Left < 0 || desc.Top < 0 || desc.Width <= 0 || desc.Height <= 0) {
            return IMG_ERR_BAD_GIF;
        }
        image.left = static_cast<unsigned>(desc.Left);
        image.top = static_cast<unsigned>(desc.Top);
        image.width = static_cast<unsigned>(desc.Width);
        image.height = static_cast<unsigned>(desc.Height);
        image.interlaced = desc.Interlace;
        ExpandColourMap(desc.ColorMap, image.localColours);
        image.transparentIndex = transparentIndex;
        m_rowWidth = image.width;
        return IMG_ERR_NONE;
    }
}

int GifDecoder::ReadRow(uint8_t* row) {
    if (m_gif == nullptr || m_rowWidth == 0) return IMG_ERR_BAD_GIF;
    return DGifGetLine(m_gif, row, static_cast<int>(m_rowWidth)) == GIF_OK ? IMG_ERR_NONE
                                                                           : IMG_ERR_BAD_GIF;
}

}  // namespace imgdll::gif
