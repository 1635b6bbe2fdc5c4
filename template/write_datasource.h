// The data-source attributes of the root element ("connectstr" and "sql"):
// the wizard's connection put into a form that moves with the template, and
// the query or the tables the design reads.
#pragma once

#include <vector>

#include "vcl/vcl.h"

namespace tplwrite {

struct DataSourceState {
    String connection;      // the wizard connection's string; empty: no source
    String querysql;        // the record query's SQL (only searched)
    bool textheader = false;  // "首行含列名称" on the text-file page
    bool bookheader = false;  // "首行含列名称" on the workbook page
    String typecaption;     // caption of the data type chosen in the wizard
    String customsql;       // the database dialog's custom SQL
    std::vector<String> tables;  // the tables chosen for use, in order
};

struct DataSourceAttrs {
    String connectstr, sql;
    // The design reads the virtual numbered source: its records go beside the
    // template as <name>.csv.
    bool virtualsource = false;
    // The password items taken out of the connection ("Pwd=..;..."), empty
    // when it had none.
    String secret;
};

// programdir and folder end with their separator; templatename is the
// template's file name without folder ("a.vdp").
DataSourceAttrs datasourceattrs(const DataSourceState& s, const String& programdir, const String& folder,
                                const String& templatename);

// The connection string without its "Password", "PWD" and "Pwd" items (a
// quoted value taken whole), and those items (joined by ";") in secret.
// withpassword(kept, secret) taken out again gives the same two texts.
String withoutpassword(const String& connection, String& secret);
// The stored connection with its secret put back (the reader's side).
String withpassword(const String& kept, const String& secret);

// Where the password items of a saved connection are kept: the credentials
// file, section "templates", under a key made from the stored connection
// text. storesecret writes (an empty secret removes the entry);
// connectionsecret answers the items, empty when none are kept.
void storesecret(const String& connectstr, const String& secret);
String connectionsecret(const String& connectstr);

}  // namespace tplwrite
