// The job start's stand-in until the job assembly is merged: it records the
// call and starts nothing.
#pragma once

extern int standinmpdfprintcalls;
