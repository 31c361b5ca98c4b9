#include "app/tform1.h"
#include "ui/application.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MovesPerRound = 320;

// The hover readout per mouse move, from Image1 reporting the move through the handler boundary
// to the new text in KeyHint, against setting KeyHint's text alone with the same texts; both in
// alternating rounds over a row of the toolbar area. Goal: the readout at most 2 times the bare
// text. with_qt_event_ns adds Qt's own delivery of the move event, for information.
void BM_HoverReadoutVsLabelText(benchmark::State &state)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    KeyMap.fill(0);
    for (int x = 0; x < keymap::MapWidth; x += 2)
        KeyMap[keymap::cellIndex(x, 60)] = std::uint8_t(0x80 | (x % 113));
    std::vector<QString> texts;
    for (int x = 0; x < MovesPerRound; ++x)
        texts.push_back(QString::fromStdString(keymap::hoverText(KeyMap, x, 60)));

    using Clock = std::chrono::steady_clock;
    Clock::duration readout {};
    Clock::duration label {};
    Clock::duration event {};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int x = 0; x < MovesPerRound; ++x)
            emit form.Image1->OnMouseMove(form.Image1, {}, x, 60);
        readout += Clock::now() - start;
        start = Clock::now();
        for (int x = 0; x < MovesPerRound; ++x) {
            const QPointF local(x, 60);
            QMouseEvent move(QEvent::MouseMove, local, form.Image1->mapToGlobal(local),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(form.Image1, &move);
        }
        event += Clock::now() - start;
        start = Clock::now();
        for (int x = 0; x < MovesPerRound; ++x)
            form.KeyHint->setText(texts[std::size_t(x)]);
        label += Clock::now() - start;
        QApplication::processEvents();
    }
    const double moves = double(state.iterations()) * MovesPerRound;
    state.counters["readout_ns"]
        = std::chrono::duration<double, std::nano>(readout).count() / moves;
    state.counters["label_ns"] = std::chrono::duration<double, std::nano>(label).count() / moves;
    state.counters["with_qt_event_ns"]
        = std::chrono::duration<double, std::nano>(event).count() / moves;
    state.counters["ratio"] = double(readout.count()) / double(label.count());
}
BENCHMARK(BM_HoverReadoutVsLabelText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    ui::Application::prepareProcess();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
