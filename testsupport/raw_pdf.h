// A PDF written object by object, for files no writer of ours would make: a
// classic cross-reference table, a compressed cross-reference stream (its
// rows PNG-predicted or not), objects kept in an object stream and
// incremental updates. Header-only (needs zlib).
#pragma once

#include <zlib.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RawPdf {
    std::string out = "%PDF-1.5\n";
    // Per object number: its type (1 at an offset, 2 in an object stream)
    // and offset or (stream, index).
    std::vector<std::pair<int, std::pair<size_t, size_t>>> where{{0, {0, 0}}};
    size_t lastxref = 0;  // the newest section's offset, 0 before the first

    void place(int n, int type, size_t a, size_t b)
    {
        if (where.size() <= size_t(n)) where.resize(size_t(n) + 1, {0, {0, 0}});
        where[size_t(n)] = {type, {a, b}};
    }
    void obj(int n, const std::string& body)
    {
        place(n, 1, out.size(), 0);
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    static std::string deflated(const std::string& raw)
    {
        uLongf len = compressBound(uLong(raw.size()));
        std::string z(len, '\0');
        compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
        z.resize(len);
        return z;
    }
    // Objects (number, body) kept in object stream n.
    void objstream(int n, const std::vector<std::pair<int, std::string>>& objects)
    {
        std::string head, bodies;
        for (size_t i = 0; i < objects.size(); ++i) {
            head += std::to_string(objects[i].first) + " " + std::to_string(bodies.size()) + " ";
            bodies += objects[i].second + "\n";
        }
        const std::string z = deflated(head + bodies);
        obj(n, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(head.size()) +
                   " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream");
        for (size_t i = 0; i < objects.size(); ++i) place(objects[i].first, 2, size_t(n), i);
    }
    std::string prev() const { return lastxref ? " /Prev " + std::to_string(lastxref) : ""; }
    // The file's end after the section at `at`.
    void end(size_t at)
    {
        out += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
        lastxref = at;
    }
    // A table of the objects from `from` on (all of them at first).
    void table(int from = 1)
    {
        const size_t at = out.size();
        out += "xref\n";
        if (from == 1) out += "0 " + std::to_string(where.size()) + "\n0000000000 65535 f \n";
        else out += std::to_string(from) + " " + std::to_string(where.size() - size_t(from)) + "\n";
        char e[24];
        for (size_t i = size_t(from); i < where.size(); ++i) {
            std::snprintf(e, sizeof e, "%010zu 00000 n \n", where[i].second.first);
            out += e;
        }
        out += "trailer\n<< /Size " + std::to_string(where.size()) + " /Root 1 0 R" + prev() + " >>\n";
        end(at);
    }
    // A cross-reference stream as object n, its rows PNG-predicted ("Up")
    // when predicted.
    void xrefstream(int n, bool predicted)
    {
        place(n, 1, out.size(), 0);
        std::string raw;
        std::string above(6, '\0');
        for (const auto& [type, ab] : where) {
            std::string row(1, char(type));
            for (int s = 24; s >= 0; s -= 8) row += char((ab.first >> s) & 0xff);
            row += char(ab.second);
            if (predicted) {
                std::string up(1, '\2');
                for (size_t i = 0; i < row.size(); ++i) up += char(row[i] - above[i]);
                above = row;
                row = up;
            }
            raw += row;
        }
        const std::string z = deflated(raw);
        const size_t at = out.size();
        out += std::to_string(n) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(where.size()) +
               " /W [1 4 1] /Root 1 0 R" + prev() + " /Filter /FlateDecode" +
               (predicted ? " /DecodeParms << /Predictor 12 /Columns 6 >>" : "") + " /Length " +
               std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream\nendobj\n";
        end(at);
    }
};

}  // namespace testsupport
