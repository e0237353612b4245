// Times Trimora's main window on a large photo-like picture, on the offscreen platform:
//   - the re-render of the output view after an end of scroll of the zoom slider (and of the
//     smooth/sharpen slider with Auto Update on),
//   - one step of every control that re-renders the output (zoom, size, light/dark and
//     smooth/sharpen sliders, the turn), with and without sharpening,
//   - one step of a crop-frame drag, and the area it repaints compared with the view's area,
//   - the live file size: from a slider's release to the figure on show, for outputs of 256,
//     512 and 1024 pixels, as JPEG and as 8-bit PNG.
// With --screenshot FILE it instead opens a smaller picture, zooms in a little and saves a
// picture of the window for the documentation.
//
// Usage: trimora_window_bench [--width W --height H --repeat N] [--screenshot FILE]
#include "core/pipeline/output_pipeline.h"
#include "core/session/image_session.h"
#include "imaging_library.h"
#include "trimora/main_dlg.h"
#include "trimora/main_dlg_template.h"
#include "trimora/trimora_resources.h"
#include "ui/image_view.h"
#include "ui/trackbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Smooth value noise in 0..1 on a lattice of `cell` pixels.
class Noise {
public:
    explicit Noise(unsigned seed) : seed_(seed) {}
    double At(double x, double y) const {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = Smooth(x - x0), fy = Smooth(y - y0);
        const double a = Hash(x0, y0), b = Hash(x0 + 1, y0), c = Hash(x0, y0 + 1),
                     d = Hash(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }
    double Fractal(double x, double y, int octaves) const {
        double sum = 0, amplitude = 0.5, total = 0;
        for (int i = 0; i < octaves; ++i) {
            sum += amplitude * At(x, y);
            total += amplitude;
            x *= 2.03;
            y *= 2.03;
            amplitude *= 0.5;
        }
        return sum / total;
    }

private:
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double Hash(int x, int y) const {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                     seed_ * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0xFFFFFF);
    }
    unsigned seed_;
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A mountain lake at dusk: sky gradient with clouds, a sun, two mountain ranges, a lake that
// mirrors them, and a dark shore with grass texture.
std::vector<uint8_t> MakeLandscape(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    const Noise clouds(1), ridge(2), ridge2(3), texture(4);
    const double scale = 1.0 / width;
    const double horizon = 0.62;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const double u = x * scale, v = double(y) / height;
            // The lake mirrors the scene above the horizon, with ripples.
            const bool water = v > horizon && v < 0.86;
            const double ripple =
                water ? 0.004 * std::sin(v * 900 + 3 * clouds.At(u * 40, v * 8)) : 0;
            const double sv = water ? 2 * horizon - v : v;
            const double su = u + ripple;
            double r, g, b;
            // Sky: deep blue above, warm towards the horizon, with soft clouds.
            const double t = sv / horizon;
            r = 70 + 170 * t * t;
            g = 120 + 90 * t;
            b = 215 - 25 * t;
            const double cloud =
                std::clamp((clouds.Fractal(su * 5, sv * 12, 6) - 0.48) * 2.5, 0.0, 1.0);
            r += (250 - r) * cloud * 0.75;
            g += (238 - g) * cloud * 0.75;
            b += (236 - b) * cloud * 0.7;
            const double sun = std::hypot(su - 0.72, (sv - 0.28) * double(height) / width);
            if (sun < 0.03) {
                r = 255;
                g = 244;
                b = 200;
            } else if (sun < 0.15) {
                const double k = std::pow((0.15 - sun) / 0.12, 2.0);
                r += (255 - r) * k * 0.7;
                g += (225 - g) * k * 0.55;
                b += (180 - b) * k * 0.35;
            }
            // Far mountains with snow on their upper slopes, then a forested near range.
            const double far = 0.36 + 0.15 * ridge.Fractal(su * 4, 0.5, 7);
            if (sv > far) {
                const double rock = ridge.Fractal(su * 40, sv * 25, 5);
                const double shade = 0.7 + 0.3 * rock;
                r = 92 * shade;
                g = 104 * shade;
                b = 140 * shade;
                const double snow = std::clamp((far + 0.03 * rock - sv) / 0.012 + 1.0, 0.0, 1.0);
                r += (228 - r) * snow;
                g += (234 - g) * snow;
                b += (246 - b) * snow;
                const double haze = std::clamp((sv - far) / 0.2, 0.0, 1.0) * 0.25;
                r += (200 - r) * haze;
                g += (190 - g) * haze;
                b += (200 - b) * haze;
            }
            const double nearRidge =
                0.5 + 0.09 * ridge2.Fractal(su * 3 + 7, 0.2, 7) + 0.012 * ridge2.At(su * 300, 3.0);
            if (sv > nearRidge) {
                const double shade = 0.55 + 0.45 * ridge2.Fractal(su * 90, sv * 70, 4);
                r = 38 * shade;
                g = 72 * shade;
                b = 46 * shade;
            }
            if (water) {
                r = r * 0.7 + 10;
                g = g * 0.75 + 20;
                b = b * 0.8 + 35;
            }
            if (v >= 0.86) {  // shore
                const double grass = texture.Fractal(u * 400, v * 120, 4);
                r = 60 + 50 * grass;
                g = 80 + 60 * grass;
                b = 30 + 20 * grass;
            }
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = Clamp(r);
            p[1] = Clamp(g);
            p[2] = Clamp(b);
        }
    }
    return rgb;
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the whole process, in milliseconds: on a busy machine it shows what a step
// costs when the processor is free (wall time then includes waiting for it).
double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    double min = 0, median = 0, max = 0;
    double cpuMedian = 0;
};

Figures Measure(int repeat, const std::function<void(int)>& step) {
    std::vector<double> times, cpu;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        const double cpuStart = CpuMilliseconds();
        step(i);
        QApplication::processEvents();  // includes the repaint
        times.push_back(Milliseconds(Clock::now() - start));
        cpu.push_back(CpuMilliseconds() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    return {times.front(), times[times.size() / 2], times.back(), cpu[cpu.size() / 2]};
}

// One step of every control that re-renders the output view (each slider's end of scroll, the
// turn), without filters and with sharpening on, against the goal of 16 ms median and 33 ms at
// worst.
void MeasureEveryStep(trimora::CMainDlg& dialog, int repeat) {
    const auto slider = [&dialog](int id, int first, int second) {
        return [&dialog, id, first, second](int i) {
            dialog.Controls().Get<ui::Trackbar>(id)->SetPosition(i % 2 ? first : second);
            dialog.OnHScroll(id, ui::ScrollCode::EndScroll);
        };
    };
    const int size = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_SIZE_SLIDER)->Position();
    struct Step {
        const char* name;
        std::function<void(int)> run;
    };
    const Step steps[] = {
        {"zoom", slider(trimora::IDC_ZOOM_SLIDER, 40, 70)},
        {"size", slider(trimora::IDC_SIZE_SLIDER, size * 2 / 3, size)},
        {"light/dark", slider(trimora::IDC_LIGHT_SLIDER, 8, 12)},
        {"turn",
         [&dialog](int) {
             dialog.Controls().Get<QPushButton>(trimora::IDC_ROTATE_RIGHT)->click();
         }},
        {"smooth/sharpen", slider(trimora::IDC_BLUR_SLIDER, 5, 15)},
    };
    for (const bool sharpened : {false, true}) {
        // Each step starts from the same adjustments: none, or sharpening alone.
        const auto resetAdjustments = [&] {
            slider(trimora::IDC_LIGHT_SLIDER, 10, 10)(0);
            slider(trimora::IDC_BLUR_SLIDER, sharpened ? 15 : 10, sharpened ? 15 : 10)(0);
        };
        for (const Step& step : steps) {
            if (sharpened && std::strcmp(step.name, "smooth/sharpen") == 0) continue;
            resetAdjustments();
            const Figures figures = Measure(repeat, step.run);
            const bool met = figures.median <= 16 && figures.max <= 33;
            std::printf("step %-15s %-14s median %6.1f  max %6.1f ms -- goal 16/33 ms: %s\n",
                        step.name, sharpened ? "(sharpened)" : "", figures.median, figures.max,
                        met ? "met" : "not met");
        }
    }
    slider(trimora::IDC_BLUR_SLIDER, 10, 10)(0);
    slider(trimora::IDC_LIGHT_SLIDER, 10, 10)(0);
    slider(trimora::IDC_ZOOM_SLIDER, 100, 100)(0);
    for (int turns = 0; turns < 3 && dialog.Session().adjustments.m_nRotation != -1; ++turns)
        dialog.Controls().Get<QPushButton>(trimora::IDC_ROTATE_RIGHT)->click();
}

// Runs the event loop until the window shows a live file size; false after 20 s without one.
bool WaitForLiveFileSize(const trimora::CMainDlg& dialog) {
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    while (!dialog.LiveFileSizeBytes()) {
        if (Clock::now() > give_up) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The time from a slider's release (the window's own re-render included) to the live file size
// on show, for each output size and type.
void MeasureLiveFileSize(trimora::CMainDlg& dialog, const core::ImageSession& session, int repeat) {
    auto* size = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_SIZE_SLIDER);
    auto* zoom = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_ZOOM_SLIDER);
    auto* blur = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_BLUR_SLIDER);
    const struct {
        const char* name;
        int type;
    } types[] = {{"JPEG", core::kOutputJpeg}, {"8-bit PNG", core::kOutputPng8}};
    for (const auto& type : types) {
        dialog.Act([&](core::ImageSession& s) { s.options.m_nSaveAs = type.type; });
        for (const int side : {256, 512, 1024}) {
            size->SetPosition(side);
            dialog.OnHScroll(trimora::IDC_SIZE_SLIDER, ui::ScrollCode::EndScroll);
            if (!WaitForLiveFileSize(dialog)) return;
            const auto measure = [&](const char* slider, const std::function<void(int)>& release) {
                std::vector<double> times;
                for (int i = 0; i < repeat; ++i) {
                    const auto start = Clock::now();
                    release(i);
                    if (!WaitForLiveFileSize(dialog)) {
                        std::printf("live file size: none after 20 s\n");
                        return;
                    }
                    times.push_back(Milliseconds(Clock::now() - start));
                }
                std::sort(times.begin(), times.end());
                std::printf(
                    "live file size, %s, output %u x %u, %s released -> figure: median %.0f  "
                    "max %.0f ms (%.1f KB)\n",
                    type.name, session.geometry.m_nOutWidth, session.geometry.m_nOutHeight, slider,
                    times[times.size() / 2], times.back(), *dialog.LiveFileSizeBytes() / 1024.0);
            };
            measure("zoom slider", [&](int i) {
                zoom->SetPosition(60 + (i % 2) * 10);
                dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
            });
            measure("smooth/sharpen slider", [&](int i) {
                blur->SetPosition(i % 2 ? 12 : 8);
                dialog.OnHScroll(trimora::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);
            });
            blur->SetPosition(10);
            dialog.OnHScroll(trimora::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);
        }
    }
}

long long Area(const QRegion& region) {
    long long area = 0;
    for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
    return area;
}

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent event(type, local, target.mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

QString WriteJpeg(const QTemporaryDir& dir, unsigned width, unsigned height) {
    const std::vector<uint8_t> rgb = MakeLandscape(width, height);
    QString path = dir.filePath(QStringLiteral("lake-%1x%2.jpg").arg(width).arg(height));
    if (!ImgWriteJpeg(QFile::encodeName(path).constData(), rgb.data(), width, height, 90, 1, 0))
        return {};
    return path;
}

int Screenshot(const QString& output) {
    QTemporaryDir dir;
    const QString picture = WriteJpeg(dir, 1600, 1200);
    if (picture.isEmpty()) return 1;
    core::ImageSession session;
    session.files.m_strImageFile = QFile::encodeName(picture).toStdString();
    trimora::CMainDlg dialog(session, trimora::TrimoraBitmapModule());
    dialog.OnInitDialog();
    dialog.setWindowTitle(QStringLiteral("Trimora - lake.jpg"));
    dialog.show();
    // Zoom in a little and lighten slightly, so the frame and the sliders show their use.
    auto* zoom = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_ZOOM_SLIDER);
    zoom->SetPosition(70);
    dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
    auto* blur = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_BLUR_SLIDER);
    blur->SetPosition(12);
    dialog.OnHScroll(trimora::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!WaitForLiveFileSize(dialog)) return 1;
    return dialog.grab().save(output) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KELVANE_NONINTERACTIVE", "1");
    QApplication application(argc, argv);
    unsigned width = 4000, height = 3000;
    int repeat = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc)
            return Screenshot(QString::fromLocal8Bit(argv[++i]));
        if (arg == "--width" && i + 1 < argc) width = static_cast<unsigned>(std::atoi(argv[++i]));
        if (arg == "--height" && i + 1 < argc) height = static_cast<unsigned>(std::atoi(argv[++i]));
        if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    }

    QTemporaryDir dir;
    std::printf("picture: %u x %u (%.1f MP), generated\n", width, height,
                width * double(height) / 1e6);
    const QString picture = WriteJpeg(dir, width, height);
    if (picture.isEmpty()) {
        std::fprintf(stderr, "could not write the picture\n");
        return 1;
    }
    core::ImageSession session;
    session.files.m_strImageFile = QFile::encodeName(picture).toStdString();
    trimora::CMainDlg dialog(session, trimora::TrimoraBitmapModule());
    const auto startStart = Clock::now();
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    std::printf("start-up (load, view, first render): %.1f ms\n",
                Milliseconds(Clock::now() - startStart));
    std::printf("source %u x %u, output %u x %u shown at 1:%u\n", session.source.m_nSrcWidth,
                session.source.m_nSrcHeight, session.geometry.m_nOutWidth,
                session.geometry.m_nOutHeight, session.geometry.m_nDisplayRatio);
    if (session.source.m_nSrcWidth != width || session.source.m_nSrcHeight != height) {
        std::fprintf(stderr, "the picture was not loaded\n");
        return 1;
    }

    auto* zoom = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_ZOOM_SLIDER);
    const Figures zoomEnd = Measure(repeat, [&](int i) {
        zoom->SetPosition(40 + (i % 2) * 30);
        dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
    });
    const core::SourceRect& crop = session.geometry.m_rcCrop;
    std::printf("last crop %d,%d - %d,%d\n", crop.left, crop.top, crop.right, crop.bottom);
    std::printf(
        "zoom slider end of scroll -> re-render + paint: min %.1f  median %.1f  max %.1f ms"
        " (processor time, median: %.1f ms)\n",
        zoomEnd.min, zoomEnd.median, zoomEnd.max, zoomEnd.cpuMedian);

    // The same render through the core alone, without the window: what the window adds.
    const Figures pipeline = Measure(
        repeat, [&](int) { const core::RenderResult output = core::RenderOutput(session, true); });
    std::printf(
        "  of which the core's on-screen render alone: min %.1f  median %.1f  max %.1f ms"
        " (processor time, median: %.1f ms)\n",
        pipeline.min, pipeline.median, pipeline.max, pipeline.cpuMedian);

    auto* blur = dialog.Controls().Get<ui::Trackbar>(trimora::IDC_BLUR_SLIDER);
    const Figures blurEnd = Measure(repeat, [&](int i) {
        blur->SetPosition(i % 2 ? 15 : 5);
        dialog.OnHScroll(trimora::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);
    });
    std::printf(
        "smooth/sharpen end of scroll (Auto Update on, 50%% filter) -> re-render: min %.1f  median %.1f"
        "  max %.1f ms (processor time, median: %.1f ms)\n",
        blurEnd.min, blurEnd.median, blurEnd.max, blurEnd.cpuMedian);
    blur->SetPosition(10);
    dialog.OnHScroll(trimora::IDC_BLUR_SLIDER, ui::ScrollCode::EndScroll);

    MeasureEveryStep(dialog, repeat);

    // Frame drag at zoom 40: press on the frame, then move in small steps.
    zoom->SetPosition(40);
    dialog.OnHScroll(trimora::IDC_ZOOM_SLIDER, ui::ScrollCode::EndScroll);
    QApplication::processEvents();
    const QRect frame = dialog.CropFrameInWindow();
    QPoint at((frame.left() + frame.right() + 1) / 2, (frame.top() + frame.bottom() + 1) / 2);
    SendMouse(dialog, QEvent::MouseButtonPress, at, Qt::LeftButton);
    auto* view = dialog.Controls().Get<ui::ImageView>(trimora::IDC_ORIGINAL_VIEW);
    const int rendersBefore = dialog.OutputRenderCount();
    long long largestPaint = 0;
    const Figures drag = Measure(repeat * 4, [&](int i) {
        at += QPoint(i % 8 < 4 ? 3 : -3, i % 8 < 4 ? 2 : -2);
        SendMouse(dialog, QEvent::MouseMove, at, Qt::LeftButton);
        QApplication::processEvents();
        largestPaint = std::max(largestPaint, Area(view->LastPaintedRegion()));
    });
    const int rendersWhileDragging = dialog.OutputRenderCount() - rendersBefore;
    SendMouse(dialog, QEvent::MouseButtonRelease, at, Qt::NoButton);
    const long long viewArea = static_cast<long long>(view->width()) * view->height();
    std::printf(
        "frame drag step -> repaint: min %.3f  median %.3f  max %.3f ms (processor %.3f ms); largest "
        "repainted area %lld px of the view's %lld px (%.1f%%); output renders while dragging: %d\n",
        drag.min, drag.median, drag.max, drag.cpuMedian, largestPaint, viewArea,
        100.0 * double(largestPaint) / double(viewArea), rendersWhileDragging);

    MeasureLiveFileSize(dialog, session, std::max(3, repeat / 3));
    return 0;
}
