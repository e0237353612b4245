// The structure of a Windows Metafile: the optional placeable (Aldus) header, the METAHEADER and
// the records, each checked against the file before anyone reads it.
#pragma once

#include "codec_io/byte_view.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace imgdll::wmf {

// Most records a file may hold; beyond it the file is refused as hostile.
inline constexpr size_t kMaxRecords = 2'000'000;

struct LogicalRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct WmfFile {
    std::optional<LogicalRect> placeableBounds;  // the Aldus header's bounding box
    unsigned objects = 0;                        // size of the object table
    size_t firstRecord = 0;                      // offset of the first record
};

struct Record {
    uint16_t function = 0;
    ByteView params;  // the record's parameter words
    // Parameter word i (0 based) as a signed or unsigned 16-bit value; 0 past the end.
    int16_t S(size_t i) const { return params.Has(2 * i, 2) ? params.S16(2 * i) : 0; }
    uint16_t U(size_t i) const { return params.Has(2 * i, 2) ? params.U16(2 * i) : 0; }
    uint32_t U32(size_t i) const { return params.Has(2 * i, 4) ? params.U32(2 * i) : 0; }
    size_t words() const { return params.size() / 2; }
};

// Parses the headers; IMG_ERR_NONE or IMG_ERR_FILE_READ.
int ParseWmfHeader(const ByteView& bytes, WmfFile& file);

// Calls `visit` for every record up to META_EOF or the end of the file; `visit` returns false
// to stop early. IMG_ERR_FILE_READ for a record that is shorter than its own header, runs past
// the end of the file, or one too many.
int ForEachRecord(const ByteView& bytes, const WmfFile& file,
                  const std::function<bool(const Record&)>& visit);

}  // namespace imgdll::wmf
