/*
 * Turns the Command file's name into its root and puts a replacement text where a bracketed key
 * stands in a file name. pqcmrt takes the name from the run's common block and leaves the work to
 * pqcmrt2. The isCmf and root found there can then be given to zvreps as its permission and its
 * replacement. zvreps builds the result in a string of its own and writes it back at the end, so a
 * refusal leaves the key standing in the caller's name.
 */
#include "command/cmfroot.hpp"

#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace command {

using namespace services;

void pqcmrt(int& isCmf, std::string& root, int& rootLength, ErrMsg& err)
{
    pqcmrt2(zvbas1().cmdfil, isCmf, root, rootLength, err);
    if (err.isError()) RoutineTrace{"PQCMRT"}.trace();
}

void pqcmrt2(std::string_view name, int& isCmf, std::string& root, int& rootLength, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCMRT2"};
    const int n = nlfnam(name, static_cast<int>(name.size()), err);
    if (kTrace.failed(err)) return;
    const std::string whole = commandFileRoot(name.substr(0, static_cast<std::size_t>(n)));
    isCmf = whole.empty() ? 0 : 1;
    rootLength = 0;
    if (isCmf == 0) {
        assign(root, "");
        return;
    }
    // The root must fit the caller's buffer whole, because a shortened root would form the names
    // of other files. isCmf is already 1 when this fails, so err has to be looked at before isCmf.
    if (root.size() < whole.size()) {
        kTrace.internal("E-CMROOT not long enough", err);
        return;
    }
    assign(root, whole);
    rootLength = static_cast<int>(whole.size());
}

namespace {

// With "<cmf>" at j = 0 the key has 3 letters, so name[4] must be ">". A name of 4 characters is
// turned down by the length test before any character is compared.
[[nodiscard]] bool keyAt(std::string_view name, std::size_t j, std::string_view key)
{
    // name[j] is "<": the key follows in any case, then ">".
    if (j + key.size() + 1 >= name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (lowerAscii(name[j + 1 + i]) != lowerAscii(key[i])) return false;
    return name[j + key.size() + 1] == '>';
}

void refuse(std::string_view key, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVREPS"};
    if (equalTrimmed(key, "cmf")) {
        zvto2(R"(\n \%\% You are not allowed to use "<cmf>" as a %s)",
              R"(\n  Command file since its name does not end with ".cmf"\n)", "replacement string in your", " ", 0,
              0, err);
        if (kTrace.failed(err)) return;
        err.set("E-<cmf> replacement not allowed here");
    } else {
        err.set("E-REPOK is false");
    }
    kTrace.report(err);
}

}  // namespace

void zvreps(std::string_view key, int allowed, std::string_view replacement, std::string& name,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVREPS"};
    zvomq(name, err);
    if (kTrace.failed(err)) return;
    if (name.find('<') == std::string::npos) return;

    const std::size_t r = sigLen(replacement);
    const std::size_t s = sigLen(name);
    if (s > static_cast<std::size_t>(kMaxRebuiltName)) {
        kTrace.internal("E-NEWSTR not long enough", err);
        return;
    }
    std::string rebuilt;
    rebuilt.reserve(static_cast<std::size_t>(kMaxRebuiltName));
    for (std::size_t j = 0; j < s; ++j) {
        if (name[j] == '<' && keyAt(name, j, key)) {
            if (allowed == 0) {
                refuse(key, err);
                return;
            }
            rebuilt.append(replacement.substr(0, r));
            // The loop's own ++j takes the last step past the ">": for "<cmf>" at 0, j becomes 4
            // here and 5 for the next character.
            j += key.size() + 1;
        } else {
            rebuilt.push_back(name[j]);
        }
        if (rebuilt.size() > static_cast<std::size_t>(kMaxRebuiltName)) {
            incpar(static_cast<std::int32_t>(rebuilt.size()), kMaxRebuiltName, "SIZE OF NEWSTR IN ZVREPS", err);
            kTrace.trace();
            return;
        }
    }
    // name.size() counts the blank padding too, so a rebuilt name may be longer than the old text
    // as long as it fits the buffer.
    if (rebuilt.size() > name.size()) {
        // Cutting the rebuilt name would name another file without a word.
        zvto2(R"(\n \%\% After replacing "<%t>", the file name has %i characters;)",
              R"(\n  at most %i are allowed here.)", trimmedView(key), " ", static_cast<std::int32_t>(rebuilt.size()),
              static_cast<std::int32_t>(name.size()), err);
        if (kTrace.failed(err)) return;
        kTrace.fail("E-File name too long after replacement", err);
        return;
    }
    assign(name, rebuilt);
}

}  // namespace command
