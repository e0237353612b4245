#include "preview_dlg_template.h"

namespace trimora {
namespace {

// Template 101: 337 x 183 dialog units, no controls.
const ui::DialogTemplate kPreviewDlgTemplate{101, 337, 183, {}};

}  // namespace

const ui::DialogTemplate& PreviewDlgTemplate() { return kPreviewDlgTemplate; }

}  // namespace trimora
