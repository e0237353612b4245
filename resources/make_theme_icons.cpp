// Writes a program icon in the sizes of the desktop's icon theme:
//   make_theme_icons <icon picture> <output folder> <name>
// creates <output folder>/<N>x<N>/apps/<name>.png for N = 16, 24, 32, 48, 64, 128 and 256.
// Sizes that are whole multiples of the picture keep its pixels sharp; the others are smoothed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_theme_icons <icon picture> <output folder> <name>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "make_theme_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const bool whole = size % icon.width() == 0 && size % icon.height() == 0;
        const QImage scaled =
            icon.convertToFormat(QImage::Format_ARGB32)
                .scaled(size, size, Qt::KeepAspectRatio,
                        whole ? Qt::FastTransformation : Qt::SmoothTransformation);
        const QString subfolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString path = QStringLiteral("%1/%2.png").arg(subfolder, name);
        if (!QDir().mkpath(subfolder) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "make_theme_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
