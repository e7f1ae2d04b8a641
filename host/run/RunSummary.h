// What the handset says once a run is over: its exit status, from what went wrong where,
// and with --stats the statistics' lines on stdout.
#ifndef DEMO3D_HOST_RUN_SUMMARY_H
#define DEMO3D_HOST_RUN_SUMMARY_H

class AppletSession;
class Statistics;

class RunSummary {
public:
    // 0; 1 when the run failed (the applet's session said so, or an output did not
    // finish); or 128 + the signal when SIGINT or SIGTERM ended it early, whatever else.
    static int ExitStatus(int sessionStatus, bool outputsFinished);
    static void PrintStatistics(const Statistics& statistics, const AppletSession& session);
};

#endif
