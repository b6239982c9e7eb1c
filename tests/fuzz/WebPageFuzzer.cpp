// Lays the input out as a web page's HTML and draws it, at the phone's
// scale and at twice it, scrolled to its end; the page must show whatever
// it holds (a page nested too deeply fails). No picture or link is fetched:
// the fuzzer sends nothing over the network.

#include "FuzzSupport.h"
#include "Platform/web/WebCanvas.h"
#include "Platform/web/WebPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace WebPageFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    MirelFuzz::SilenceLog();
    using namespace Mirel;
    const std::string html(reinterpret_cast<const char*>(data), size);
    for (const int scale : {1, 2})
    {
        WebPage page;
        WebPageLimits limits;
        limits.maxImages = 0;
        page.SetLimits(limits);
        bool failed = false;
        page.SetFailureHandler([&](const std::string&) { failed = true; });
        // A small view: the layout is what is fuzzed, not the filling of
        // pixels.
        page.SetViewport(160 * scale, 120 * scale, float(scale));
        page.LoadHTML(html, "http://127.0.0.1:9/page.html");
        if (failed != (page.GetState() == WebPage::kFailed) ||
            (page.GetState() != WebPage::kLoaded && page.GetState() != WebPage::kFailed))
        {
            std::fprintf(stderr, "a page neither shown nor failed\n");
            std::abort();
        }
        WebCanvas canvas(160 * scale, 136 * scale);
        const WebRect area{0, 8 * scale, 160 * scale, 120 * scale};
        page.Draw(canvas, area);
        page.ScrollBy(page.GetContentHeight());
        page.Draw(canvas, area);
        // Outside its area the page draws nothing.
        for (int x = 0; x < canvas.GetWidth(); ++x)
            if (canvas.PixelAt(x, 0)[3] != 0 || canvas.PixelAt(x, canvas.GetHeight() - 1)[3] != 0)
            {
                std::fprintf(stderr, "the page drew outside its area\n");
                std::abort();
            }
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_WebPage", &TestOneInput);

} // namespace WebPageFuzzer
