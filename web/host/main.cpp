// The page's program: reads the options from the address's fragment and plays one run.
#include <cstdio>
#include <string>

#include "WebHost.h"
#include "WebOptions.h"
#include "WebPage.h"

int main()
{
    WebOptions options;
    std::string error;
    if (!options.Parse(Page::Fragment(), &error)) {
        std::fprintf(stderr, "demo3d: %s\n", error.c_str());
        Page::SayError("Options: " + error);
        Page::SetTitle("error " + error);
        return 2;
    }
    WebHost host(std::move(options));
    return host.Run();
}
