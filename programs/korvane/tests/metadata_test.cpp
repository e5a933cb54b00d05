// What each of korvane's 363 formula routines says about itself, against the
// model's manifest: the statement number and the ZQD line an arithmetic
// error report and the warnings name, the coefficient named there, and the
// routine's own name in the error trace.  The driver tables are compared
// with the manifest elsewhere; a routine carries these facts separately,
// so a routine called from the wrong row, or one whose report names another
// formula, shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;

struct ManifestFormula {
    std::int32_t ig = 0, line = 0;
    std::string name, kind;
};

// The formula rows of bcbc.tsv in file order.
std::vector<ManifestFormula> manifestFormulas()
{
    std::ifstream in(std::string(ZV_KORVANE_MANIFEST) + "/bcbc.tsv");
    std::vector<ManifestFormula> out;
    std::vector<std::string> head;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(text);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        if (head.empty()) {
            head = f;
            continue;
        }
        auto at = [&](const std::string& column) {
            for (std::size_t k = 0; k < head.size(); ++k)
                if (head[k] == column) return k < f.size() ? f[k] : std::string();
            return std::string();
        };
        if (at("kind") != "fm" && at("kind") != "fmguard") continue;
        out.push_back({std::stoi(at("ig")), at("line").empty() ? 0 : std::stoi(at("line")), at("ref"), at("kind")});
    }
    return out;
}

class KorvaneRoutineFacts : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(korvane::shapeTable(), std::vector<std::int32_t>(61, 2));
        blocks::pqbas1().ispqprog = 1;
        for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c) korvane::storage().real(c).deallocate();
        // One record group per formula on the Statement file.
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 363; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("korvane.axs");
        ASSERT_TRUE(b.write(path));
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }
    int unit_ = 0;
};

TEST_F(KorvaneRoutineFacts, EveryRoutineNamesItsStatementLineCoefficientAndItself)
{
    const std::vector<ManifestFormula> manifest = manifestFormulas();
    ASSERT_EQ(manifest.size(), 363u);
    std::size_t k = 0;
    for (const driver::DriverTable& d : korvane::driverTables()) {
        for (const driver::StatementRow& row : d.rows) {
            if (row.kind != driver::StatementKind::formula && row.kind != driver::StatementKind::guardedFormula)
                continue;
            ASSERT_LT(k, manifest.size());
            const ManifestFormula& m = manifest[k++];
            char tag[16];
            std::snprintf(tag, sizeof tag, "S%05d", static_cast<int>(k));
            SCOPED_TRACE(std::string(tag) + " " + m.name);
            EXPECT_EQ(row.kind == driver::StatementKind::guardedFormula, m.kind == "fmguard");
            // Skipped: the context the reports read, and the records read past.
            ErrMsg err;
            row.routine(unit_, 'n', err);
            ASSERT_OK(err);
            const auto& e = statements::aritherror();
            EXPECT_EQ(e.currentIGNO, m.ig);
            EXPECT_EQ(e.currentIGTP, "fm");
            EXPECT_EQ(services::trimmed(e.currentAction), "formula for coefficient \"" + m.name + "\"");
            // A formula the model compiler introduced has no line of the model file.
            EXPECT_EQ(services::trimmed(e.currentAction2),
                      m.line == 0 ? "introduced during condensation"
                                  : "at line " + std::to_string(m.line) + " in the ZQD file");
            // Carried out with no storage: the internal error under its own name.
            const std::size_t from = terminal().size();
            ErrMsg fail;
            row.routine(unit_, 'y', fail);
            EXPECT_TRUE(fail.isError());
            bool named = false;
            for (std::size_t l = from; l < terminal().size(); ++l)
                named = named || terminal()[l].find(std::string("(ERROR RETURN FROM ROUTINE: ") + tag + ")") != std::string::npos;
            EXPECT_TRUE(named) << terminalText();
        }
    }
    EXPECT_EQ(k, 363u);
}

}  // namespace
