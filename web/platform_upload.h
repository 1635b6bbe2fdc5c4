// The printed-code upload: the codes that a job traced are reported to the
// platform in batches after the job.
#pragma once

#include "vcl/vcl.h"

// The job's trace file, one SQL statement per printed code: the job engine
// writes it, the upload reads it (ProgramDir() + "output/qrcode.sql").
String printedcodefile();
// The lines not yet accepted by the platform, kept for the next upload
// (ProgramDir() + "output/qrcode1.sql").
String pendingcodefile();
