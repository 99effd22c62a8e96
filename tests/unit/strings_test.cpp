#include "common/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace vtx {

TEST(Strings, SpotChecksExactTexts) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {102, "Avvertimento..."},
        {107, "Conferma..."},
        {110, "IT"},
        {122, "%02d Hop"},
        {151, "Non è stata scelta una interfaccia."},
        {163, "Scan degli IP in lista in corso... [%02d%%]"},
        {200, "Un Profilo deve contenere almeno uno Scan Range,\nrisulta quindi impossibile "
              "cancellarlo."},
        {220, "SNMP>"},
        {252, "Si conferma l'eliminazione del servizio '%s' ?"},
        {303, "Velocità:         %g Mbps"},
        {632, "Totale Indirizzi IP Online ad ogni Refresh"},
        {752, "Connessione SNMP non riuscita"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Str(c.id), c.text) << c.id;
}

TEST(Strings, UnknownIdIsEmpty) {
    EXPECT_STREQ(Str(0), "");
    EXPECT_STREQ(Str(161), "");
    EXPECT_STREQ(Str(99999), "");
}

}  // namespace vtx
