// Saving the design as a template: the whole file is built in memory and
// written through a sink that never leaves a half-written file.
#pragma once

#include <QByteArray>
#include <functional>

#include "template/write_datasource.h"
#include "vcl/vcl.h"

class TSmartForm;

namespace tplwrite {

// Writes bytes to a temporary file beside path, flushes it to the disk and
// renames it over path. On any failure the temporary file is removed, path
// is left as it was, and EWriteError says why. Temporary files of this
// same pattern that an interrupted save of path left are removed first.
void writeatomic(const String& path, const QByteArray& bytes);

// Stages of writeatomic at which a test may make it fail: the hook answers
// false to fail there.
enum SinkStage { sinkCreate, sinkWrite, sinkFlush, sinkRename };
using SinkHook = std::function<bool(const String& path, SinkStage stage)>;
void setsinkhook(SinkHook hook);

// The data source of the design as the wizard (its connection, query, type
// and header boxes), the database dialog's custom SQL and the table picker's
// tables to use hold it; no connection string: no source.
DataSourceState currentdatasource();

// The template of the design f as the bytes written under path.
struct TemplateFile {
    QByteArray bytes;
    DataSourceAttrs source;
    bool taskdata = false;  // the source is the label-print task file
};
TemplateFile buildtemplate(TSmartForm* f, const String& path);

// Whether saving the design f now would write the very bytes that its last
// save wrote to its template file (vdpfilename): nothing a save keeps has
// changed since. False when f was not saved under that name in this run.
bool unchangedsincesave(TSmartForm* f);

// Builds and writes the template under path with the files that go with it
// (zd.csv for the task file, <name>.csv for the virtual source). The files
// beside it are written first, the template last; an error anywhere raises
// before the template is touched.
void savetemplate(TSmartForm* f, const String& path);

}  // namespace tplwrite
