/*
 * Reduces a finished run to an exit status and prints its statistics, the scenes' lines before the
 * total, with figures read from the session's clock, heap and census.
 */
#include "RunSummary.h"

#include <cstdio>
#include <string>

#include "AppletSession.h"
#include "Interruption.h"
#include "Statistics.h"

int RunSummary::ExitStatus(int sessionStatus, bool outputsFinished)
{
    // Asked first, so a signal decides the status even when the session or an output failed too.
    if (Interruption::Asked()) {
        return Interruption::ExitCode();
    }
    if (sessionStatus != 0) {
        return sessionStatus;
    }
    return outputsFinished ? 0 : 1;
}

void RunSummary::PrintStatistics(const Statistics& statistics, const AppletSession& session)
{
    const Clock& clock = session.TheClock();
    Statistics::Totals totals{clock.NowMs(), clock.WallMs(), session.TheHeap().LiveBlocks(),
                              session.Census().LiveObjects()};
    for (const std::string& line : statistics.SceneLines()) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("%s\n", statistics.Line(totals).c_str());
    std::fflush(stdout);
}
