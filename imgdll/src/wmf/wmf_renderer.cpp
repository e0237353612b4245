/*
 * Turns a metafile into an RGB picture by walking its records twice. The first walk checks the
 * records and gathers sizes, from which the frame, the output size and the work budget follow; the
 * second has a WmfPlayer draw the records on a Canvas laid over the new pixel handle. The frame
 * must be settled before canvas and player are made, since both depend on it. The picture reaches
 * the caller only when the second walk ends without error, cancellation or an overrun budget.
 * ImgReadWmf wraps this for a file on disk, adding a size limit and progress reports.
 */
#include "wmf/wmf_renderer.h"

#include "codec_io/file_bytes.h"
#include "library_state.h"
#include "wmf/wmf_canvas.h"
#include "wmf/wmf_file.h"
#include "wmf/wmf_player.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace imgdll::wmf {
namespace {

constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C;

// Drawing work allowed per output pixel (plus a floor for small outputs): generous for real
// drawings, which paint each pixel a few times, and a bound for hostile ones.
constexpr uint64_t kWorkPerPixel = 64;
// 2^26 units equal 64 per pixel for 1024 x 1024 pixels, so smaller outputs get this floor and
// larger ones get more.
constexpr uint64_t kMinimumWork = uint64_t{1} << 26;

// A metafile larger than this is refused: far beyond any real drawing.
constexpr size_t kMaxWmfFileBytes = size_t{1} << 28;

// The box around everything a plain metafile without a window draws (text estimated from its
// font height), for files written in device units (MM_TEXT).
class DrawingBounds {
public:
    void Visit(const Record& r) {
        switch (r.function) {
            case 0x02FB:  // CreateFontIndirect
                // Fonts may give a negative height, so the sign is dropped; zero falls back to the
                // same 12 that m_fontHeight starts with.
                m_fontHeight = r.S(0) != 0 ? std::abs(r.S(0)) : 12;
                break;
            case 0x0214:
            case 0x0213:  // MoveTo, LineTo
                // Call parameters are stored last first, so y comes before x; the point lists of
                // polylines and polygons hold x first.
                Add(r.S(1), r.S(0));
                break;
            case 0x041F:  // SetPixel
                Add(r.S(3), r.S(2));
                break;
            case 0x0325:
            case 0x0324:  // Polyline, Polygon
                // The stored count is not enough on its own: with 5 words only the points at words
                // 1-2 and 3-4 are read, even if the count says 100.
                for (size_t i = 0; i < r.U(0) && 2 + 2 * i < r.words(); ++i) {
                    Add(r.S(1 + 2 * i), r.S(2 + 2 * i));
                }
                break;
            case 0x0538: {  // PolyPolygon: all points after the counts
                const size_t first = 1 + size_t{r.U(0)};
                for (size_t i = first; i + 1 < r.words(); i += 2) Add(r.S(i), r.S(i + 1));
                break;
            }
            case 0x041B:
            case 0x0418:  // Rectangle, Ellipse
                Add(r.S(3), r.S(2));
                Add(r.S(1), r.S(0));
                break;
            case 0x061C:  // RoundRect
                Add(r.S(5), r.S(4));
                Add(r.S(3), r.S(2));
                break;
            case 0x0817:
            case 0x0830:
            case 0x081A:  // Arc, Chord, Pie
                Add(r.S(7), r.S(6));
                Add(r.S(5), r.S(4));
                break;
            case 0x0521: {  // TextOut
                // The string is padded to whole words: 5 characters take 3 words, so y is at word
                // 4 and x at word 5.
                const size_t count = r.U(0), after = 1 + (count + 1) / 2;
                AddText(r.S(after + 1), r.S(after), count);
                break;
            }
            case 0x0A32:  // ExtTextOut
                AddText(r.S(1), r.S(0), r.U(2));
                break;
            default: break;
        }
    }
    std::optional<LogicalRect> Frame() const {
        // A lone point or a purely horizontal or vertical line has no area and so gives no frame.
        if (!m_any || m_right <= m_left || m_bottom <= m_top) return std::nullopt;
        return LogicalRect{m_left, m_top, m_right, m_bottom};
    }

private:
    void Add(int x, int y) {
        m_left = m_any ? std::min(m_left, x) : x;
        m_right = m_any ? std::max(m_right, x) : x;
        m_top = m_any ? std::min(m_top, y) : y;
        m_bottom = m_any ? std::max(m_bottom, y) : y;
        m_any = true;
    }
    void AddText(int x, int y, size_t count) {
        // Glyph cells are about 0.6 of the height wide; the anchor may be the top or baseline.
        Add(x, y - m_fontHeight);
        // Ten characters at height 12 reach 10 * 12 * 3 / 5 = 72 units to the right. The cap of
        // 4096 characters keeps the result within int.
        Add(x + static_cast<int>(std::min<size_t>(count, 4096) * m_fontHeight * 3 / 5),
            y + m_fontHeight);
    }

    bool m_any = false;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int m_fontHeight = 12;
};

}  // namespace

int RenderWmf(std::span<const uint8_t> file, unsigned maxWidth, unsigned maxHeight,
              ImgColorRef background, RgbImage& image, bool reportProgress) {
    if (maxWidth == 0 || maxHeight == 0) return IMG_ERR_BAD_PARAM;
    const ByteView bytes(file);
    WmfFile wmf;
    if (const int code = ParseWmfHeader(bytes, wmf); code != IMG_ERR_NONE) return code;

    // One pass checks every record and finds the window of a plain metafile.
    std::optional<std::pair<int, int>> origin, extent;
    DrawingBounds drawing;
    size_t records = 0;
    const int checked = ForEachRecord(bytes, wmf, [&](const Record& r) {
        ++records;
        drawing.Visit(r);
        if (r.function == kSetWindowOrg && !origin) origin = std::pair{r.S(1), r.S(0)};
        // A zero extent is passed over, as it would make an empty frame; a later usable one can
        // still be taken.
        if (r.function == kSetWindowExt && !extent && r.S(0) != 0 && r.S(1) != 0) {
            extent = std::pair{r.S(1), r.S(0)};
        }
        return true;
    });
    if (checked != IMG_ERR_NONE) return checked;

    LogicalRect frame;
    if (wmf.placeableBounds) {
        frame = *wmf.placeableBounds;
    } else if (extent) {
        const auto [x, y] = origin.value_or(std::pair{0, 0});
        // A negative extent is kept and puts right below left or bottom above top; the sizes below
        // use absolute values.
        frame = {x, y, x + extent->first, y + extent->second};
    } else if (const auto bounds = drawing.Frame()) {
        frame = *bounds;
    } else {
        return IMG_ERR_FILE_READ;  // nothing drawn and no size given
    }
    const double frameWidth = std::abs(double(frame.right) - frame.left);
    const double frameHeight = std::abs(double(frame.bottom) - frame.top);
    if (frameWidth == 0 || frameHeight == 0) return IMG_ERR_FILE_READ;

    // A 2000 x 1000 frame in a 1024 x 1024 box gets min(0.512, 1.024) = 0.512, hence 1024 x 512
    // pixels.
    const double scale = std::min(maxWidth / frameWidth, maxHeight / frameHeight);
    const auto side = [scale](double length, unsigned limit) {
        return static_cast<unsigned>(
            std::clamp(std::floor(length * scale + 0.5), 1.0, double(limit)));
    };
    const unsigned width = side(frameWidth, maxWidth);
    const unsigned height = side(frameHeight, maxHeight);

    UniqueHandle pixels = NewRgbHandle(width, height);
    if (!pixels) return IMG_ERR_NO_MEMORY;
    const uint64_t budget = std::max(kMinimumWork, uint64_t{width} * height * kWorkPerPixel);
    Canvas canvas(width, height, HandleBytes(pixels), budget);
    canvas.Fill(Colour{IMG_GET_R(background), IMG_GET_G(background), IMG_GET_B(background)});

    WmfPlayer player(canvas, frame, wmf.objects);
    std::optional<ProgressTicker> ticker;
    if (reportProgress) ticker.emplace(static_cast<unsigned>(records));
    unsigned played = 0;
    bool cancelled = false;
    const int result = ForEachRecord(bytes, wmf, [&](const Record& r) {
        if (ticker && !ticker->Tick(played)) {
            cancelled = true;
            return false;
        }
        ++played;
        player.Play(r);
        // Returning false ends the walk early, so the causes, cancellation and budget, are tested
        // separately afterwards.
        return canvas.WithinBudget();
    });
    if (cancelled) return IMG_ERR_CANCELLED;
    if (result != IMG_ERR_NONE || !canvas.WithinBudget()) return IMG_ERR_FILE_READ;
    if (ticker && !ticker->Finish()) return IMG_ERR_CANCELLED;

    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return IMG_ERR_NONE;
}

}  // namespace imgdll::wmf

extern "C" ImgHandle ImgReadWmf(const char* file, unsigned* width, unsigned* height,
                                unsigned maxWidth, unsigned maxHeight, ImgColorRef background) {
    using namespace imgdll;
    if (file == nullptr || width == nullptr || height == nullptr) {
        return FailNull<ImgMemory>(IMG_ERR_BAD_PARAM);
    }
    FileBytes bytes;
    // Asking for one byte over the limit lets the size test below tell a file exactly at the limit
    // from a longer one.
    if (const int code = ReadFileBytes(file, wmf::kMaxWmfFileBytes + 1, bytes);
        code != IMG_ERR_NONE) {
        return FailNull<ImgMemory>(code);
    }
    if (bytes.size() > wmf::kMaxWmfFileBytes) return FailNull<ImgMemory>(IMG_ERR_FILE_READ);
    RgbImage image;
    const int code = wmf::RenderWmf(bytes, maxWidth, maxHeight, background, image, true);
    // Tested before the render's own code, because a result drawn from a shortened file counts for
    // nothing, whether it succeeded or failed.
    if (bytes.CutShort()) return FailNull<ImgMemory>(IMG_ERR_FILE_READ);  // shortened meanwhile
    if (code != IMG_ERR_NONE) return FailNull<ImgMemory>(code);
    *width = image.width;
    *height = image.height;
    Succeed();
    // Ownership passes to the caller; without release() the handle would be freed with image on
    // return.
    return image.pixels.release();
}
