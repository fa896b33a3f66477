// libs: vl_gdi vl_desktop
// Painting costs: composing a 1920 x 1080 screen from 20 windows (opaque ones, shaped ones and
// layered ones, as the reading aids put on screen), first from ready surfaces and then through
// the window system (the desktop walking the z-order and each window's children), and drawing
// the hover outline of a unit of 300 line rectangles the way the highlight control does (each
// line shaded, then the outline drawn twice, one and two pixels inside), and a line of a page's
// text measured and drawn (Latin; Arabic, shaped and read from the right). Each reports the time
// per frame or line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/screen_image.h"
#include "platform/gdi/compositor.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"

namespace {

using namespace vl::gdi;

std::shared_ptr<const Bitmap> Window(int width, int height, int seed) {
    auto surface = std::make_shared<Bitmap>(width, height, RGB(240, 240, 240));
    DC dc(surface);
    dc.SelectBrush(Brush::Solid(RGB(seed * 37 % 256, seed * 91 % 256, 200)));
    dc.PatBlt(0, 0, width, 24, PATCOPY);  // a caption bar
    for (int y = 40; y < height; y += 18)
        dc.PatBlt(10, y, width - 20, 10, PATCOPY);
    return surface;
}

// Twenty windows: fourteen plain, three with a rounded region, two translucent mask bands and a
// colour-keyed skin.
std::vector<Layer> Desktop() {
    std::vector<Layer> layers;
    for (int i = 0; i < 20; ++i) {
        const int width = 300 + i * 37 % 500, height = 200 + i * 53 % 400;
        Layer layer{Window(width, height, i), {i * 83 % 1500, i * 47 % 800}};
        if (i % 7 == 3) layer.shape = Region::RoundRect({0, 0, width, height}, 40, 40);
        if (i == 17 || i == 18) {
            layer.content = std::make_shared<Bitmap>(1920, 500, RGB(255, 255, 192));
            layer.position = {0, i == 17 ? 0 : 580};
            layer.alpha = 128;
        }
        if (i == 19) layer.colourKey = RGB(240, 240, 240);
        layers.push_back(std::move(layer));
    }
    return layers;
}

void BM_ComposeScreen(benchmark::State& state) {
    const std::vector<Layer> layers = Desktop();
    Bitmap screen(1920, 1080);
    for (auto _ : state) {
        screen.Fill(screen.bounds(), RGB(0, 128, 128));
        Compose(screen, layers);
        benchmark::DoNotOptimize(screen.surface());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeScreen)->Unit(benchmark::kMillisecond);

// The same desktop as windows of this thread: surfaces painted once, regions and layered
// attributes set, then the screen rendered by the desktop.
void BM_RenderScreenFromWindows(benchmark::State& state) {
    vl::win::ScopedMachineRoot machine;  // the windows are published in a machine of their own
    vl::win::RegisterClass({u"BenchWindow", nullptr});
    std::vector<vl::win::ScopedWindow> windows;
    for (const Layer& layer : Desktop()) {
        vl::win::CreateWindowParams params;
        params.className = u"BenchWindow";
        params.style = vl::win::WS_POPUP | vl::win::WS_VISIBLE;
        params.exStyle = layer.alpha || layer.colourKey ? vl::win::WS_EX_LAYERED : 0;
        params.rect = RectOfSize(layer.position.x, layer.position.y, layer.content->width(),
                                 layer.content->height());
        windows.emplace_back(vl::win::CreateWindow(params));
        const vl::win::HWND hwnd = windows.back();
        UpdateWindow(hwnd);
        const DC from(std::make_shared<Bitmap>(layer.content->Clone()));
        GetWindowDC(hwnd)->BitBlt(0, 0, layer.content->width(), layer.content->height(), from, 0, 0,
                                  SRCCOPY);
        if (layer.shape) SetWindowRgn(hwnd, layer.shape, false);
        if (layer.alpha) SetLayeredWindowAttributes(hwnd, 0, *layer.alpha, LWA_ALPHA);
        if (layer.colourKey) SetLayeredWindowAttributes(hwnd, *layer.colourKey, 255, LWA_COLORKEY);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vl::desktop::RenderScreen().surface());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderScreenFromWindows)->Unit(benchmark::kMillisecond);

// The outline of n line rectangles, as the hover painting draws it; one outline holds at most
// 127 rectangles, so longer units are drawn in pieces.
void DrawHoverOutline(DC& dc, const std::vector<RECT>& lines) {
    dc.SelectBrush(Brush::Solid(RGB(255, 255, 192)));
    for (const RECT& r : lines)
        dc.PatBlt(r.left + 2, r.top + 2, r.width() - 3, r.height() - 3, PATAND);
    dc.SelectPen({PS_SOLID, 1, RGB(255, 0, 0)});
    for (std::size_t first = 0; first < lines.size(); first += 127) {
        const std::size_t count = std::min<std::size_t>(127, lines.size() - first);
        for (int k = 1; k <= 2; ++k) {
            std::vector<POINT> points;
            const POINT start{lines[first].left + k, lines[first].top + k};
            points.push_back(start);
            for (std::size_t i = first; i < first + count; ++i) {
                points.push_back({lines[i].right - k, points.back().y});
                points.push_back({lines[i].right - k, lines[i].bottom - k});
            }
            for (std::size_t i = first + count; i-- > first;) {
                points.push_back({lines[i].left + k, lines[i].bottom - k});
                if (i > first) points.push_back({lines[i].left + k, lines[i - 1].bottom - k});
            }
            points.push_back(start);
            dc.MoveToEx(start);
            dc.PolylineTo(points);
        }
    }
}

void BM_HoverOutline300(benchmark::State& state) {
    std::vector<RECT> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back({20 - 4, 10 + i * 20 - 2, 20 + 600 + i * 7 % 300, 10 + i * 20 + 18});
    auto page = std::make_shared<Bitmap>(1000, 6100, RGB(255, 255, 255));
    DC dc(page);
    for (auto _ : state) {
        DrawHoverOutline(dc, lines);
        benchmark::DoNotOptimize(page->surface());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HoverOutline300)->Unit(benchmark::kMillisecond);

// A line of a page's text in the page's font, measured and drawn: Latin (argument 0) or Arabic
// (1), which the shaper joins and reads from the right.
void BM_PageTextLine(benchmark::State& state) {
    const std::u16string line =
        state.range(0) == 0
            ? u"The quick brown fox jumps over the lazy dog, then reads 0123456789 aloud."
            : u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
              u"\u0645\u062D\u0645\u062F \u064A\u0642\u0631\u0623 "
              u"\u0627\u0644\u0643\u062A\u0627\u0628 "
              u"\u0641\u064A \u0627\u0644\u0645\u0643\u062A\u0628\u0629.";
    const Reading reading = state.range(0) == 0 ? Reading::LeftToRight : Reading::RightToLeft;
    auto page = std::make_shared<Bitmap>(800, 30, RGB(255, 255, 255));
    DC dc(page);
    dc.SelectFont({u"Times New Roman", -16});
    dc.SetBkMode(TRANSPARENT);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dc.GetTextExtentPoint(line));
        dc.TextOut(0, 0, line, reading);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageTextLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
