// The settings files (design.ini, spot.ini, i18.ini, a template's settings)
// read with TMemIniFile and TIniFile, written back, and read again.
#include "fuzz_support.h"
#include "vcl/inifiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::writeTemp("fuzz.ini", data, size);
    try {
        TMemIniFile ini{String(path.c_str())};
        TStringList sections;
        ini.ReadSections(&sections);
        for (int i = 0; i < sections.Count() && i < 64; ++i) {
            TStringList values;
            ini.ReadSectionValues(sections[i], &values);
            TStringList keys;
            ini.ReadSection(sections[i], &keys);
            for (int k = 0; k < keys.Count() && k < 64; ++k) {
                (void)ini.ReadInteger(sections[i], keys[k], 0);
                (void)ini.ReadFloat(sections[i], keys[k], 0);
            }
        }
        ini.WriteString("SYSTEM", "fuzz", "value");
        ini.UpdateFile();

        // The written file keeps the new key, whatever else it held.
        TIniFile again{String(path.c_str())};
        if (again.ReadString("SYSTEM", "fuzz", "") != "value")
            std::abort();
        again.DeleteKey("SYSTEM", "fuzz");
    } catch (const Exception&) {
        // A file that cannot be written is reported, as it should be.
    }
    return 0;
}
