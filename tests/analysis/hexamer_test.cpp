// The hexamer dictionary: recoding, bit placement, the block cache and the
// neighbourhood count.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "env.h"
#include "platform/file_view.h"

using namespace analysis_test;

namespace {

void load_hexamer(const char* text) { PERKN_long(text, P1, KOD_SPROT, MSLED_SPROT2); }

// The count as the dictionary defines it: every neighbour in order through
// the direct test, stopping above 36.
int literal_count() {
    int count = 0;
    for (int pos = 5; pos >= 0; --pos) {
        i32 kept = P1[pos];
        for (int v = 1; v <= 15; ++v) {
            if (v == kept) continue;
            P1[pos] = v;
            if (STRONG_TEST2() && ++count > 36) {
                P1[pos] = kept;
                return count;
            }
        }
        P1[pos] = kept;
    }
    return count;
}

}  // namespace

TEST(Hexamer, RecodingTable) {
    struct Case { const char* text; int codes[7]; };
    const Case cases[] = {
        {"FDNSRA", {8, 10, 11, 13, 14, 1, 0}},
        {"YEQTKA", {8, 10, 11, 13, 14, 1, 0}},
        {"MAGICS", {6, 1, 15, 4, 5, 13, 0}},
        {"UHWPVL", {13, 12, 9, 7, 2, 3, 0}},
        {"BJOXZ_", {21, 21, 21, 21, 21, 21, 0}},
        {"-", {0, 0}},
    };
    for (const Case& c : cases) {
        load_hexamer(c.text);
        for (int k = 0; k <= static_cast<int>(std::strlen(c.text)); ++k)
            EXPECT_EQ(P1[k], c.codes[k]) << c.text << " letter " << k;
    }
    EXPECT_EQ(perkn_001['a'], 21);
    EXPECT_EQ(perkn_001['0'], 0);
}

TEST(Hexamer, BitPlacementInTheFile) {
    struct Case { const char* text; long byte; int bit; };
    const Case cases[] = {
        {"AAAAAA", 139810, 1},
        {"GGGGGG", 2097151, 7},
        {"MAGICS", 802443, 5},  // block 97, word 3909, bit 13
    };
    for (const Case& c : cases) {
        Dictionary dict;
        dict.bytes[static_cast<std::size_t>(c.byte)] = static_cast<u8>(1u << c.bit);
        Env env(dict);
        load_hexamer(c.text);
        EXPECT_EQ(STRONG_TEST2(), 1) << c.text;
        P1[5] = P1[5] == 15 ? 14 : P1[5] + 1;  // the next hexamer is not there
        EXPECT_EQ(STRONG_TEST2(), 0) << c.text;
    }
    // Equal recodings share one bit.
    Dictionary dict;
    dict.set("FDNSRA");
    Env env(dict);
    load_hexamer("YEQTKA");
    EXPECT_EQ(STRONG_TEST2(), 1);
}

TEST(Hexamer, ShortOrMissingFileReadsAsZero) {
    Dictionary dict;
    dict.set("AAAAAA");
    dict.bytes.resize(139811);  // ends with the byte of AAAAAA
    Env env(dict);
    load_hexamer("AAAAAA");
    EXPECT_EQ(STRONG_TEST2(), 1);
    load_hexamer("GGGGGG");
    EXPECT_EQ(STRONG_TEST2(), 0);
    EXPECT_EQ(STRONG_TEST(), 0);

    std::fclose(FRR);
    FRR = nullptr;
    st_forget_dictionary();
    load_hexamer("AAAAAA");
    EXPECT_EQ(STRONG_TEST2(), 0);
}

TEST(Hexamer, OneBlockReadPerChangeOfTheFirstTwoCodes) {
    Dictionary dict;
    Env env(dict);
    const long before = st_block_reads();
    load_hexamer("MAGICS");
    STRONG_TEST2();
    load_hexamer("MAWWWW");  // same first two codes
    STRONG_TEST2();
    EXPECT_EQ(st_block_reads() - before, 1);
    EXPECT_EQ(st_PS[0], 6);
    EXPECT_EQ(st_PS[1], 1);
    load_hexamer("MVGICS");
    STRONG_TEST2();
    EXPECT_EQ(st_block_reads() - before, 2);
    // A full neighbourhood count reads 14 blocks for position 2 and 14 for position 1.
    const long start = st_block_reads();
    EXPECT_EQ(STRONG_TEST(), 0);
    EXPECT_EQ(st_block_reads() - start, 28);
}

TEST(Hexamer, NeighbourhoodCountStopsAt37AndRestoresP1) {
    // Neighbours of AAAAAA set in the count's own order: position 6 first.
    for (int wanted : {0, 14, 36, 37, 60, 84}) {
        Dictionary dict;
        int set = 0;
        for (int pos = 5; pos >= 0 && set < wanted; --pos)
            for (int v = 2; v <= 15 && set < wanted; ++v, ++set) {
                int codes[6] = {1, 1, 1, 1, 1, 1};
                codes[pos] = v;
                dict.set_codes(codes);
            }
        Env env(dict);
        load_hexamer("AAAAAA");
        EXPECT_EQ(STRONG_TEST(), wanted > 36 ? 37 : wanted) << wanted;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(P1[k], 1) << wanted;
    }
}

TEST(Hexamer, NeighbourhoodCountFollowsTheLiteralCount) {
    // Count (and whether it passes 36), P1, cache key and block reads agree
    // with the neighbour-by-neighbour count over densities around the cut at
    // 37, counted from the file and from the neighbour tables.
    std::mt19937 rng(7);
    struct DefaultTables {
        ~DefaultTables() { st_neighbour_tables_after(-1); }
    } restore;
    for (long tables_after : {-1L, 0L})
    for (int percent : {5, 30, 44, 50, 70}) {
        Dictionary dict;
        dict.fill_random(percent * 11u, percent);
        Env env(dict);
        st_neighbour_tables_after(tables_after);
        for (int trial = 0; trial < 300; ++trial) {
            i32 codes[7] = {0, 0, 0, 0, 0, 0, 0};
            for (int k = 0; k < 6; ++k) codes[k] = 1 + static_cast<i32>(rng() % 15);
            // Start from the hexamer's own block, or from another one.
            i32 prime[7] = {codes[0], codes[1], 1, 1, 1, 1, 0};
            if (trial % 2) prime[1] = 1 + static_cast<i32>(rng() % 15);
            auto run = [&](auto count, long* reads, i16* key) {
                std::memcpy(P1, prime, sizeof prime);
                STRONG_TEST2();
                std::memcpy(P1, codes, sizeof codes);
                const long before = st_block_reads();
                int result = count();
                *reads = st_block_reads() - before;
                key[0] = st_PS[0];
                key[1] = st_PS[1];
                return result;
            };
            long fast_reads, slow_reads;
            i16 fast_key[2], slow_key[2];
            const int fast = run([] { return STRONG_TEST(); }, &fast_reads, fast_key);
            ASSERT_EQ(std::memcmp(P1, codes, sizeof codes), 0);
            const int slow = run([] { return literal_count(); }, &slow_reads, slow_key);
            ASSERT_EQ(fast, slow) << percent << " " << trial;
            ASSERT_EQ(fast_reads, slow_reads) << percent << " " << trial;
            ASSERT_EQ(fast_key[0], slow_key[0]);
            ASSERT_EQ(fast_key[1], slow_key[1]);
            // The test that stops counting once its answer is known.
            long pass_reads;
            i16 pass_key[2];
            const int passes = run([] { return strong_test_passes() ? 1 : 0; }, &pass_reads, pass_key);
            ASSERT_EQ(passes, slow > 36 ? 1 : 0) << percent << " " << trial;
            ASSERT_EQ(pass_reads, slow_reads) << percent << " " << trial;
            ASSERT_EQ(pass_key[0], slow_key[0]);
            ASSERT_EQ(pass_key[1], slow_key[1]);
        }
    }
}

TEST(Hexamer, TestsAnsweredAtOnceReplayLikeTheTestsOneByOne) {
    // The frame maps' test, hexamer by hexamer (STRONG_TEST2, then for a miss
    // strong_test_passes), against the answers of st_answer_tests replayed
    // in order: the same answers, cache keys and block reads after every
    // test, with the count from the file and from the neighbour tables.
    struct DefaultTables {
        ~DefaultTables() { st_neighbour_tables_after(-1); }
    } restore;
    std::mt19937 rng(11);
    for (long tables_after : {-1L, 0L})
        for (int percent : {20, 44, 60}) {
            Dictionary dict;
            dict.fill_random(percent * 7u, percent);
            Env env(dict);
            st_neighbour_tables_after(tables_after);
            std::vector<u32> hexamers(500);
            for (u32& n : hexamers) {
                n = 0;
                // Runs of hexamers in one block, as neighbouring windows give, and scattered ones.
                for (int k = 0; k < 6; ++k) n = (n << 4) | (1 + rng() % 15);
                if (&n != hexamers.data() && rng() % 3 == 0) n = ((&n)[-1] & 0xFF0000u) | (n & 0xFFFFu);
            }
            std::vector<long> one_by_one, at_once;
            for (u32 n : hexamers) {
                for (int k = 0; k < 6; ++k) P1[k] = static_cast<i32>((n >> (20 - 4 * k)) & 15);
                P1[6] = 0;
                const long before = st_block_reads();
                one_by_one.push_back(STRONG_TEST2() || strong_test_passes());
                one_by_one.push_back(st_block_reads() - before);
                one_by_one.push_back(st_PS[0] * 16 + st_PS[1]);
            }
            std::vector<HexamerAnswer> answers(hexamers.size());
            st_answer_tests(hexamers.data(), static_cast<int>(hexamers.size()), answers.data());
            const i16 start_key[2] = {st_PS[0], st_PS[1]};
            const long start_reads = st_block_reads();
            for (std::size_t k = 0; k < hexamers.size(); ++k) {
                const long before = st_block_reads();
                st_replay_tests(&hexamers[k], &answers[k], 1);
                at_once.push_back(answers[k].accepted);
                at_once.push_back(st_block_reads() - before);
                at_once.push_back(st_PS[0] * 16 + st_PS[1]);
            }
            ASSERT_EQ(one_by_one, at_once) << percent << " " << tables_after;
            // All replayed in one call from the same key: the same end.
            const i16 end_key[2] = {st_PS[0], st_PS[1]};
            const long reads = st_block_reads() - start_reads;
            P1[0] = start_key[0], P1[1] = start_key[1];
            for (int k = 2; k < 6; ++k) P1[k] = 1;
            STRONG_TEST2();
            const long before = st_block_reads();
            st_replay_tests(hexamers.data(), answers.data(), static_cast<int>(hexamers.size()));
            EXPECT_EQ(st_block_reads() - before, reads);
            EXPECT_EQ(st_PS[0], end_key[0]);
            EXPECT_EQ(st_PS[1], end_key[1]);
        }
}

TEST(Hexamer, CodesOutsideTheTableAreNotInTheDictionary) {
    Dictionary dict;
    dict.fill_random(3, 100);
    Env env(dict);
    load_hexamer("AAXAAA");  // X recodes to 21
    EXPECT_EQ(STRONG_TEST2(), 0);
    // Only the neighbours that replace the X exist: 15 of them, all set.
    EXPECT_EQ(STRONG_TEST(), 15);
}

TEST(Hexamer, MappedAndReadDictionaryAnswerAlike) {
    // A full-size file is tested in place; the same bytes from a stream that
    // cannot be mapped are read into memory: the answers, block reads and
    // cache keys must not tell the two apart.
    Dictionary dict;
    dict.fill_random(23, 30);
    Env env(dict);
    const u8* view = dos::view_file(FRR, dict.bytes.size());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, dict.bytes.data(), dict.bytes.size()), 0);
    dos::release_view(view, dict.bytes.size());
    EXPECT_EQ(dos::view_file(FRR, dict.bytes.size() - 1), nullptr);  // not its size

    std::vector<u8> copy = dict.bytes;
    std::FILE* memory = fmemopen(copy.data(), copy.size(), "rb");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(dos::view_file(memory, copy.size()), nullptr);  // no host file behind it

    auto answers = [] {
        std::mt19937 rng(5);
        std::vector<long> out;
        for (int trial = 0; trial < 400; ++trial) {
            for (int k = 0; k < 6; ++k) P1[k] = 1 + static_cast<i32>(rng() % 15);
            P1[6] = 0;
            const long before = st_block_reads();
            out.push_back(STRONG_TEST2());
            out.push_back(STRONG_TEST());
            out.push_back(st_block_reads() - before);
            out.push_back(st_PS[0] * 16 + st_PS[1]);
        }
        return out;
    };
    const std::vector<long> mapped = answers();
    std::FILE* file = FRR;
    FRR = memory;
    st_forget_dictionary();
    const std::vector<long> read = answers();
    std::fclose(memory);
    FRR = file;
    st_forget_dictionary();
    EXPECT_EQ(mapped, read);
}

TEST(Hexamer, PreparedAnswersAreTakenOnlyForTheSameTestsOnTheSameDictionary) {
    // Tests prepared for the next two calls are answered as st_answer_tests
    // answers them, shared by the call asking for the first list and taken by
    // the one asking for the second (a call for another list in between
    // answers its own); each list is taken once, a change of dictionary
    // drops them, and a child process forked while they were being answered
    // answers anew.
    std::mt19937 rng(5);
    std::vector<u32> first(3000), second(2000), other(1000);
    for (std::vector<u32>* list : {&first, &second, &other})
        for (u32& n : *list) {
            n = 0;
            for (int k = 0; k < 6; ++k) n = (n << 4) | (1 + rng() % 15);
        }
    auto answered = [](const std::vector<u32>& hexamers) {
        std::vector<HexamerAnswer> scratch(hexamers.size());
        const HexamerAnswer* answers =
            st_answer_tests(hexamers.data(), static_cast<int>(hexamers.size()), scratch.data());
        std::vector<int> flat;
        for (std::size_t k = 0; k < hexamers.size(); ++k)
            flat.insert(flat.end(), {answers[k].accepted, answers[k].c1, answers[k].c2, answers[k].reads});
        return flat;
    };
    struct Lists {
        const std::vector<u32>* list[2];
    } lists{{&first, &second}};
    auto prepare = [&] {
        st_prepare_answers(
            [](void* data, int list, u32* hexamers) {
                const std::vector<u32>& l = *static_cast<Lists*>(data)->list[list];
                std::copy(l.begin(), l.end(), hexamers);
                return static_cast<int>(l.size());
            },
            &lists);
    };
    Dictionary dict;
    dict.fill_random(17, 44);
    std::vector<int> want_first, want_second, want_other;
    {
        Env env(dict);
        want_first = answered(first);
        want_second = answered(second);
        want_other = answered(other);
    }
    {
        Env env(dict);
        const long taken = st_prepared_taken();
        prepare();
        EXPECT_EQ(answered(other), want_other);
        EXPECT_EQ(st_prepared_taken(), taken);
        EXPECT_EQ(answered(first), want_first);
        EXPECT_EQ(answered(second), want_second);
        EXPECT_EQ(st_prepared_taken(), taken + 2);
        EXPECT_EQ(answered(second), want_second);  // taken once only
        EXPECT_EQ(st_prepared_taken(), taken + 2);

        prepare();
        const pid_t child = fork();
        if (child == 0) _exit(answered(first) == want_first && answered(second) == want_second ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(answered(first), want_first);
        EXPECT_EQ(answered(second), want_second);
        EXPECT_EQ(st_prepared_taken(), taken + 4);

        prepare();
    }
    Dictionary changed;
    changed.fill_random(18, 44);
    Env env(changed);
    const long taken = st_prepared_taken();
    EXPECT_NE(answered(first), want_first);
    EXPECT_EQ(st_prepared_taken(), taken);
}

TEST(Hexamer, TheLastPreparedTestsLetTheDictionaryGoAndLaterTestsLoadItAgain) {
    // Once the second prepared list is taken and replayed, the dictionary's
    // bytes go on the background thread and the threads end; whatever tests
    // follow (a list, a single hexamer, tests prepared anew) load them again
    // and answer as before.
    std::mt19937 rng(9);
    std::vector<u32> lists[3];
    for (std::vector<u32>& list : lists) {
        list.resize(1500);
        for (u32& n : list) {
            n = 0;
            for (int k = 0; k < 6; ++k) n = (n << 4) | (1 + rng() % 15);
        }
    }
    auto answered = [](const std::vector<u32>& hexamers, bool replay) {
        std::vector<HexamerAnswer> scratch(hexamers.size());
        const int count = static_cast<int>(hexamers.size());
        const HexamerAnswer* answers = st_answer_tests(hexamers.data(), count, scratch.data());
        std::vector<int> flat;
        for (int k = 0; k < count; ++k) flat.insert(flat.end(), {answers[k].accepted, answers[k].reads});
        if (replay) st_replay_tests(hexamers.data(), answers, count);
        return flat;
    };
    auto single = [] {
        for (int k = 0; k < 6; ++k) P1[k] = 1 + k;
        P1[6] = 0;
        return std::make_pair(STRONG_TEST2(), STRONG_TEST());
    };
    Dictionary dict;
    dict.fill_random(29, 44);
    std::vector<int> want[3];
    std::pair<int, int> want_single;
    {
        Env env(dict);
        for (int k = 0; k < 3; ++k) want[k] = answered(lists[k], true);
        want_single = single();
    }
    Env env(dict);
    const FillTests fill = [](void* data, int list, u32* hexamers) {
        const std::vector<u32>& l = static_cast<const std::vector<u32>*>(data)[list];
        std::copy(l.begin(), l.end(), hexamers);
        return static_cast<int>(l.size());
    };
    st_prepare_answers(fill, lists);
    st_let_go_after_prepared();
    const long taken = st_prepared_taken();
    EXPECT_EQ(answered(lists[0], true), want[0]);
    EXPECT_EQ(answered(lists[1], true), want[1]);
    EXPECT_EQ(st_prepared_taken(), taken + 2);
    EXPECT_EQ(single(), want_single);
    EXPECT_EQ(answered(lists[2], true), want[2]);
    // Tests prepared again are answered by threads started anew.
    st_prepare_answers(fill, lists);
    EXPECT_EQ(answered(lists[0], true), want[0]);
    EXPECT_EQ(answered(lists[1], true), want[1]);
    EXPECT_EQ(st_prepared_taken(), taken + 4);
}
