/*
 * Turns a '|' separated filter string into Qt name filters and maps between those and the entry
 * numbers of the original string. Two parallel lists carry the mapping, since entry numbers may
 * have gaps and so differ from list positions.
 */
#include "platform/qt_file_filter.h"

#include <string>

#include "platform/file_filter.h"

namespace platform {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString NameFilter(const FileFilterEntry& entry, FilterLabel label) {
    const std::string name =
        label == FilterLabel::NameAsGiven ? entry.name : NameWithoutPatternList(entry.name);
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << FromUtf8(pattern);
    // A name "Text" with patterns "*.txt" and "*.TXT" becomes "Text (*.txt *.TXT)".
    return FromUtf8(name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

}  // namespace

QtNameFilterList::QtNameFilterList(std::string_view filter, FilterLabel label) {
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        m_nameFilters << NameFilter(entry, label);
        // Must grow in step with m_nameFilters: the same position in both lists describes one
        // entry.
        m_indexes.push_back(entry.index);
    }
}

QString QtNameFilterList::NameFilterOfIndex(int index) const {
    for (std::size_t i = 0; i < m_indexes.size(); ++i)
        if (m_indexes[i] == index) return m_nameFilters[static_cast<qsizetype>(i)];
    return {};
}

int QtNameFilterList::IndexOfNameFilter(const QString& nameFilter) const {
    const qsizetype position = m_nameFilters.indexOf(nameFilter);
    // Entry numbers start at 1, so 0 can mean not found. If two entries have the same text, the
    // first one's number is returned.
    return position >= 0 ? m_indexes[static_cast<std::size_t>(position)] : 0;
}

}  // namespace platform
