// The file-type filter as QFileDialog's name filters: the labels of both kinds and the way back
// from a chosen name filter to its entry's index.
#include <QTest>

#include <string>

#include "platform/qt_file_filter.h"

using platform::FilterLabel;
using platform::QtNameFilterList;

Q_DECLARE_METATYPE(platform::FilterLabel)

class QtFileFilterTest : public QObject {
    Q_OBJECT

private slots:
    void nameFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<FilterLabel>("label");
        QTest::addColumn<QStringList>("expected");

        const QString open = QStringLiteral(
            "Image Files (jpg,bmp)|Image Files *.JPG;*.BMP| JPG Files (*.JPG)|*.JPG| All files "
            "(*.*)|*.*||");
        QTest::newRow("patterns replace the name's own list")
            << open << FilterLabel::NameWithPatterns
            << QStringList{"Image Files (*.jpg *.JPG *.bmp *.BMP)", "JPG Files (*.jpg *.JPG)",
                           "All files (*)"};
        // Qt hides the last parenthesised list, leaving each name exactly as given.
        QTest::newRow("name as given, for hidden details")
            << open << FilterLabel::NameAsGiven
            << QStringList{"Image Files (jpg,bmp) (*.jpg *.JPG *.bmp *.BMP)",
                           "JPG Files (*.JPG) (*.jpg *.JPG)", "All files (*.*) (*)"};
        QTest::newRow("name without a list")
            << QStringLiteral("PNG|*.png") << FilterLabel::NameWithPatterns
            << QStringList{"PNG (*.png *.PNG)"};
        QTest::newRow("no entry") << QStringLiteral("||") << FilterLabel::NameWithPatterns
                                  << QStringList{};
        QTest::newRow("UTF-8 name")
            << QStringLiteral("Bilder \u00e4|*.bmp|") << FilterLabel::NameAsGiven
            << QStringList{QStringLiteral("Bilder \u00e4 (*.bmp *.BMP)")};
    }

    void nameFilters() {
        QFETCH(QString, filter);
        QFETCH(FilterLabel, label);
        QFETCH(QStringList, expected);
        QCOMPARE(QtNameFilterList(filter.toStdString(), label).NameFilters(), expected);
    }

    // "B" gives no name filter: "C" is still the third entry of the filter.
    void indexesFollowTheEntriesOfTheFilter() {
        const QtNameFilterList filters("A (*.a)|*.a|B|;|C (*.c)|*.c||",
                                       FilterLabel::NameWithPatterns);
        QCOMPARE(filters.NameFilters(), (QStringList{"A (*.a *.A)", "C (*.c *.C)"}));

        QCOMPARE(filters.NameFilterOfIndex(1), QStringLiteral("A (*.a *.A)"));
        QCOMPARE(filters.NameFilterOfIndex(3), QStringLiteral("C (*.c *.C)"));
        for (const int none : {0, 2, 4, -1}) QVERIFY(filters.NameFilterOfIndex(none).isEmpty());

        QCOMPARE(filters.IndexOfNameFilter(QStringLiteral("A (*.a *.A)")), 1);
        QCOMPARE(filters.IndexOfNameFilter(QStringLiteral("C (*.c *.C)")), 3);
        QCOMPARE(filters.IndexOfNameFilter(QStringLiteral("B")), 0);
        QCOMPARE(filters.IndexOfNameFilter(QString()), 0);
    }

    // The save filter's entries share patterns; each still maps back to its own index.
    void entriesWithTheSamePatternsKeepTheirIndexes() {
        const QtNameFilterList filters(
            "24-bit PNG File (*.PNG)|*.png|8-Bit PNG File (*.PNG)|*.png||",
            FilterLabel::NameWithPatterns);
        for (int index = 1; index <= 2; ++index)
            QCOMPARE(filters.IndexOfNameFilter(filters.NameFilterOfIndex(index)), index);
    }
};

QTEST_GUILESS_MAIN(QtFileFilterTest)
#include "platform_qt_file_filter_test.moc"
