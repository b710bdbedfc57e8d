/*
 * Publishes the newest worker as `instance`; destroying an older one leaves that pointer alone.
 */
#include "app/JobWorker.h"

void JobWorker::ReportScore(int /*score*/) {}
void JobWorker::ShowLeaderboard() {}
void JobWorker::OnBallanceIncreased(int /*value*/) {}

void JobWorker::OnCreate() {
    instance = this;
}

void JobWorker::OnDestroy() {
    if (instance == this) instance = nullptr;
}
