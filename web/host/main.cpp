// The page's program: reads the options from the address's fragment and plays a run;
// after it (or after options that do not read) the page waits for the person to ask for
// another, by the restart button or by changing the options in the address.
#include <cstdio>
#include <string>

#include "WebHost.h"
#include "WebOptions.h"
#include "WebPage.h"

int main()
{
    int status = 0;
    for (;;) {
        WebOptions options;
        std::string error;
        if (!options.Parse(Page::Fragment(), &error)) {
            std::fprintf(stderr, "demo3d: %s\n", error.c_str());
            Page::SayError("The address's options do not read: " + error);
            Page::SetTitle("error " + error);
            status = 2;
        } else {
            WebHost host(std::move(options));
            status = host.Run();
        }
        if (!Page::WaitForRestart()) {
            return status;
        }
    }
}
