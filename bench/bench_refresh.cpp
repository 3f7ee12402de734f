// A swatch click's refresh chain on the largest picture, against the pane taking its text.
// Run by hand: build/bench/bench_refresh (picks the offscreen platform when none is set).
// The chain should stay within 1.5 times BM_PaneTakesTextWhole, a load within 1.15 times,
// and with the spin preview open within 1.1 times the chain alone;
// a drop and a reload of the picture within BM_LoadLargestPicture, the load after the chooser.
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
// The drop reaches the window as a window system hands it over.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QTemporaryDir>
#include <QPlainTextEdit>

#include <algorithm>
#include <fstream>
#include <string>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_view.h"
#include "app/copy_out/picture_menu.h"
#include "app/copy_out/spin_window.h"
#include "app/form_main.h"
#include "app/pane_text.h"
#include "pipeline/line_text.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"

namespace {

// 16 x 65535 pixels, every one a distinct colour: 1,048,560 entries.
constexpr int kRows = 65535;

vantile::Picture DistinctPicture() {
    vantile::Picture picture(vantile::kLineColumns, kRows);
    vantile::TColor colour = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < vantile::kLineColumns; ++c) picture.ScanLine(r)[c] = vantile::TripleOf(colour++);
    return picture;
}

// The window as a load leaves it, with the first entry selected.
struct LoadedWindow {
    TForm1 form;
    LoadedWindow() {
        const vantile::Picture source = DistinctPicture();
        form.Image1->SetPicture(source);
        form.ColourItems->Reset([&](vantile::ColourMap& map) { vantile::CollectColours(source, map); });
        form.Button2Click(nullptr);
        form.show();
        form.ColourList->SetItemIndex(0);
        QCoreApplication::processEvents();
    }
};

void BM_SwatchClickRefreshChain(benchmark::State& state) {
    LoadedWindow w;
    int k = 0;
    for (auto _ : state) {
        w.form.Panel2Click(w.form.Swatch(k));
        k = (k + 1) % vantile::kPaletteSize;
        w.form.Lines->viewport()->repaint();
    }
    state.counters["entries"] = w.form.ColourItems->Map().Count();
}
BENCHMARK(BM_SwatchClickRefreshChain)->Unit(benchmark::kMillisecond);

// The same click with the whole window painted after it, the list included.
void BM_SwatchClickWindowPainted(benchmark::State& state) {
    LoadedWindow w;
    int k = 0;
    for (auto _ : state) {
        w.form.Panel2Click(w.form.Swatch(k));
        k = (k + 1) % vantile::kPaletteSize;
        w.form.repaint();
    }
}
BENCHMARK(BM_SwatchClickWindowPainted)->Unit(benchmark::kMillisecond);

// BM_SwatchClickRefreshChain with the spin preview open at its first size, drawn
// anew after each click: it should add at most a tenth to the click.
vantile::SpinWindow* OpenSpinPreview(TForm1& form) {
    std::unique_ptr<QMenu> menu(vantile::MakePictureMenu(form.Image2));
    menu->actions().constFirst()->trigger();  // "Spin preview", run once the menu is gone
    QCoreApplication::processEvents();
    return form.findChild<vantile::SpinWindow*>();
}

void BM_SwatchClickSpinPreviewOpen(benchmark::State& state) {
    LoadedWindow w;
    vantile::SpinWindow* preview = OpenSpinPreview(w.form);
    int k = 0;
    for (auto _ : state) {
        w.form.Panel2Click(w.form.Swatch(k));
        k = (k + 1) % vantile::kPaletteSize;
        w.form.Lines->viewport()->repaint();
        preview->repaint();
    }
    state.counters["disc"] = preview->DiscSize();
}
BENCHMARK(BM_SwatchClickSpinPreviewOpen)->Unit(benchmark::kMillisecond);

// What the open preview adds alone: told of a new mapped picture, drawn anew.
void BM_SpinPreviewRedrawOnly(benchmark::State& state) {
    LoadedWindow w;
    vantile::SpinWindow* preview = OpenSpinPreview(w.form);
    for (auto _ : state) {
        emit w.form.Image2->PictureChanged();
        preview->repaint();
    }
}
BENCHMARK(BM_SpinPreviewRedrawOnly)->Unit(benchmark::kMillisecond);

// The text the pane already holds: the comparison pass alone.
void BM_SameTextIntoPaneAlone(benchmark::State& state) {
    LoadedWindow w;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    for (auto _ : state) {
        vantile::ReplacePaneText(w.form.Lines, text);
        w.form.Lines->viewport()->repaint();
    }
}
BENCHMARK(BM_SameTextIntoPaneAlone)->Unit(benchmark::kMillisecond);

// The pane taking the whole text anew, as it does on a load: the reference the chain is held to.
void BM_PaneTakesTextWhole(benchmark::State& state) {
    LoadedWindow w;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    for (auto _ : state) {
        w.form.Lines->setPlainText(text);
        w.form.Lines->viewport()->repaint();
    }
}
BENCHMARK(BM_PaneTakesTextWhole)->Unit(benchmark::kMillisecond);

// The pane taking a new picture's codes as a load hands them over, against setPlainText
// of the same text, in turn, both from a pane holding one row fewer and both laid out
// and painted: `ratio` is the load's way over setPlainText, about 0.95 while a load made
// the pass that gives every line the format it already has, about 0.85 without it.
void BM_PaneTakesCodesAsALoadDoes(benchmark::State& state) {
    LoadedWindow w;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    const QString before = text.first(text.lastIndexOf(u'\n', -2) + 1);
    QPlainTextEdit* pane = w.form.Lines;
    std::int64_t load = 0, plain = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (const bool as_load : {true, false}) {
            pane->setPlainText(before);
            QCoreApplication::processEvents();
            timer.start();
            if (as_load)
                vantile::ReplacePaneText(pane, text);
            else
                pane->setPlainText(text);
            QCoreApplication::processEvents();
            pane->viewport()->repaint();
            (as_load ? load : plain) += timer.nsecsElapsed();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / 1e6 / iterations;
    state.counters["plain_ms"] = plain / 1e6 / iterations;
    state.counters["ratio"] = plain > 0 ? static_cast<double>(load) / static_cast<double>(plain) : 0.0;
}
BENCHMARK(BM_PaneTakesCodesAsALoadDoes)->Iterations(12)->Unit(benchmark::kMillisecond);

// That picture as a PNG file in a folder of its own.
struct LargestFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("distinct.png"));
    LargestFile() {
        QImage image(vantile::kLineColumns, kRows, QImage::Format_RGB32);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < vantile::kLineColumns; ++c) image.setPixel(c, r, 0xFF000000u | std::uint32_t(r * 16 + c));
        image.save(path, "PNG");
    }
};

// The loop run until the window is idle: the list lays out its new rows then, and the
// pane its lines, in a later pass.
void RunLoop() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}

// A new picture's codes differ from the pane's: it takes the text whole. Each route
// starts from an idle window.
void ClearPane(benchmark::State& state, TForm1& form) {
    state.PauseTiming();
    form.Lines->clear();
    RunLoop();
    state.ResumeTiming();
}

// What the window shows once its loop has run.
void Shown(TForm1& form) {
    RunLoop();
    form.repaint();
}

// Each route's work on its own, out of line, so that a profiler can count just it
// (valgrind --tool=callgrind --toggle-collect='*ChooserLoad*', and so on).
[[gnu::noinline]] void ChooserLoad(TForm1& form, const QString& path) {
    form.LoadPicture(path, false);
    Shown(form);
}
[[gnu::noinline]] void DropOnTheView(TForm1& form, const QMimeData& data) {
    const QPoint point = form.Image1->mapTo(&form, QPoint(100, 100));
    QWindowSystemInterface::handleDrag(form.windowHandle(), &data, point, Qt::CopyAction, Qt::LeftButton, {});
    // The drop queues the load, which the loop then runs.
    QWindowSystemInterface::handleDrop(form.windowHandle(), &data, point, Qt::CopyAction, Qt::LeftButton, {});
    Shown(form);
}
[[gnu::noinline]] void ReloadOnSave(TForm1& form) {
    form.ReloadFile(false);
    Shown(form);
}

// A load of that picture from a PNG file after the chooser: decode, collect, the chain,
// the window painted (the list lays out its rows then).
void BM_LoadLargestPicture(benchmark::State& state) {
    LoadedWindow w;
    LargestFile file;
    for (auto _ : state) {
        ClearPane(state, w.form);
        ChooserLoad(w.form, file.path);
    }
}
BENCHMARK(BM_LoadLargestPicture)->Unit(benchmark::kMillisecond);

// The load and the pane alone in turn, iteration by iteration, so both meet the same
// machine (other work on it moves either by a third from run to run): `ratio` is the
// load's time over the pane's, the figure held to 1.15 (also under taskset -c 0: on
// one core the load makes its parts on the calling thread). Both start from the same idle
// pane: empty (Arg 0, the first load), or holding the codes of a picture one row
// shorter (Arg 1, a new picture's codes replacing the old ones). The pane takes the
// text as a load gives it, and lays out its lines in a later pass, as after the load.
void BM_LoadOverPaneInTurn(benchmark::State& state) {
    LoadedWindow w;
    LargestFile file;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    const QString before = state.range(0) == 0 ? QString() : text.first(text.lastIndexOf(u'\n', -2) + 1);
    const auto start_from = [&] {
        w.form.Lines->setPlainText(before);
        RunLoop();
    };
    std::int64_t load = 0, pane = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        start_from();
        timer.start();
        vantile::ReplacePaneText(w.form.Lines, text);
        RunLoop();
        w.form.Lines->viewport()->repaint();
        pane += timer.nsecsElapsed();
        start_from();
        timer.start();
        ChooserLoad(w.form, file.path);
        load += timer.nsecsElapsed();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pane_ms"] = pane / 1e6 / iterations;
    state.counters["load_ms"] = load / 1e6 / iterations;
    state.counters["ratio"] = pane > 0 ? static_cast<double>(load) / static_cast<double>(pane) : 0.0;
}
BENCHMARK(BM_LoadOverPaneInTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same file dropped on the window: the drop event, then the load it queues.
void BM_DropLargestPicture(benchmark::State& state) {
    LoadedWindow w;
    LargestFile file;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.path)});
    for (auto _ : state) {
        ClearPane(state, w.form);
        DropOnTheView(w.form, data);
    }
    state.counters["loaded"] = w.form.LoadedFile() == file.path;
}
BENCHMARK(BM_DropLargestPicture)->Unit(benchmark::kMillisecond);

// The file saved again: a reload that gives back a re-map and the selection
// halfway down the list; `pane_cleared` makes the pane take its text whole.
void ReloadLargestPicture(benchmark::State& state, bool pane_cleared) {
    LoadedWindow w;
    LargestFile file;
    w.form.LoadPicture(file.path, false);
    w.form.ColourList->SetItemIndex(kRows * 8);
    w.form.Panel2Click(w.form.Swatch(3));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (pane_cleared) ClearPane(state, w.form);
        ReloadOnSave(w.form);
    }
    state.counters["selected"] = w.form.ColourList->ItemIndex();
}
void BM_ReloadLargestPicture(benchmark::State& state) { ReloadLargestPicture(state, true); }
BENCHMARK(BM_ReloadLargestPicture)->Unit(benchmark::kMillisecond);
// The usual save: the codes come out as the pane has them.
void BM_ReloadLargestPictureSameCodes(benchmark::State& state) { ReloadLargestPicture(state, false); }
BENCHMARK(BM_ReloadLargestPictureSameCodes)->Unit(benchmark::kMillisecond);

// The process's resident memory in KiB.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Two swatch clicks on the first entry after a fresh load, as a user makes them: away
// from its index and to another. The first code line changes at each, and once it was
// the widest line laid out, a click that made it narrower laid out all 65535 lines
// anew (20 ms and 20 MiB more than the other click). `slower_ms` is the slower click,
// `rss_growth_mib` what both together added; each should stay at the other click's.
void BM_TwoSwatchClicksAfterLoad(benchmark::State& state) {
    LoadedWindow w;
    LargestFile file;
    double slower = 0, growth = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        w.form.Lines->clear();
        RunLoop();
        w.form.LoadPicture(file.path, false);
        Shown(w.form);
        w.form.ColourList->SetItemIndex(0);
        w.form.ColourListClick(nullptr);
        Shown(w.form);
        const long before = ResidentKiB();
        state.ResumeTiming();
        double slower_here = 0;
        for (int swatch : {0, 3}) {
            timer.start();
            w.form.Panel2Click(w.form.Swatch(swatch));
            Shown(w.form);
            slower_here = std::max(slower_here, timer.nsecsElapsed() / 1e6);
        }
        slower += slower_here;
        growth += (ResidentKiB() - before) / 1024.0;
    }
    state.counters["slower_ms"] = slower / static_cast<double>(state.iterations());
    state.counters["rss_growth_mib"] = growth / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TwoSwatchClicksAfterLoad)->Unit(benchmark::kMillisecond);

// The chain's parts without the pane, to see where its time goes.
void BM_MapAndEncodeOnly(benchmark::State& state) {
    LoadedWindow w;
    for (auto _ : state) {
        const vantile::Picture mapped = vantile::MapPicture(w.form.Image1->GetPicture(), w.form.ColourItems->Map());
        benchmark::DoNotOptimize(QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(mapped))));
    }
}
BENCHMARK(BM_MapAndEncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
