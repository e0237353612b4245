// A file-type filter ("Name|pattern|...||", see file_filter.h) as the name filters of
// QFileDialog, with the way back from a chosen name filter to its entry's 1-based index.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace platform {

enum class FilterLabel {
    // "JPG Files (*.JPG) (*.jpg *.JPG)": for a dialog with QFileDialog::HideNameFilterDetails,
    // which then shows exactly the name as given.
    NameAsGiven,
    // "JPG Files (*.jpg *.JPG)": the name's own parenthesised list replaced by the patterns that
    // are matched, for a dialog that shows the pattern list.
    NameWithPatterns,
};

class QtNameFilterList {
public:
    QtNameFilterList(std::string_view filter, FilterLabel label);

    // One name filter per entry, in the filter's order; empty when the filter has no entry.
    const QStringList& NameFilters() const { return m_nameFilters; }

    // The name filter of the entry with this 1-based index; empty when no entry has it.
    QString NameFilterOfIndex(int index) const;

    // The 1-based index of the entry `nameFilter` (as QFileDialog::selectedNameFilter gives it)
    // stands for; 0 when it is none of them.
    int IndexOfNameFilter(const QString& nameFilter) const;

private:
    QStringList m_nameFilters;
    std::vector<int> m_indexes;  // the entry index of each name filter
};

}  // namespace platform
