// Reading spotread's output: prompts that arrive without a newline and in pieces, both ways
// spotread versions print a spectrum, calibration instructions and outcomes, and answers that
// cannot be read.
#include "../drivers/argyll/spotread_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = SpotreadEvent::Kind;

const std::string kPrompt =
    "\nPlace instrument on spot to be measured,\n"
    "and hit [A-Z] to read white and setup FWA compensation (keyed to letter)\n"
    "'h' to toggle high res., 'k' to do a calibration\n"
    "Hit ESC or Q to exit, any other key to take a reading: ";

std::string describe(const std::vector<SpotreadEvent>& events)
{
    std::string out;
    for (const SpotreadEvent& e : events) {
        out += std::to_string(static_cast<int>(e.kind)) + ":" + e.text;
        if (e.kind == K::Spectrum)
            out += std::to_string(e.first) + "-" + std::to_string(e.last) + "/" + std::to_string(e.values.size());
        out += ";";
    }
    return out;
}

std::vector<SpotreadEvent> feed_whole(const std::string& text)
{
    SpotreadOutput o;
    return o.feed(text);
}

// The same output fed one byte at a time (as a slow terminal delivers it).
std::vector<SpotreadEvent> feed_bytes(const std::string& text)
{
    SpotreadOutput o;
    std::vector<SpotreadEvent> all;
    for (char c : text)
        for (SpotreadEvent& e : o.feed(std::string(1, c)))
            all.push_back(std::move(e));
    return all;
}

TEST(SpotreadOutput, ReadingsInBothSpectrumFormats)
{
    const std::string current = kPrompt +
        "\r\n Result is XYZ: 37.462745 38.614048 32.101428, D50 Lab: 68.394219 1.633658 -2.049869\r\n"
        "Spectrum from 380.000 to 730.000 nm in 3 steps\r\n5.285, 6.234, 1e+02\r\n" + kPrompt;
    const std::string older = kPrompt + "\nSpectrum from 400.000000 to 700.000000 nm in 3 steps\n   5.285,    6.234,  100.000\n" + kPrompt;
    for (const std::string& text : {current, older}) {
        for (const auto& events : {feed_whole(text), feed_bytes(text)}) {
            ASSERT_EQ(events.size(), 3u) << describe(events);
            EXPECT_EQ(events[0].kind, K::ReadyForReading);
            ASSERT_EQ(events[1].kind, K::Spectrum);
            EXPECT_EQ(events[1].values, (std::vector<double>{5.285, 6.234, 100.0}));
            EXPECT_EQ(events[2].kind, K::ReadyForReading);
        }
    }
    EXPECT_DOUBLE_EQ(feed_whole(older)[1].first, 400.0);
    EXPECT_DOUBLE_EQ(feed_whole(older)[1].last, 700.0);
}

TEST(SpotreadOutput, CalibrationInstructionsAndOutcomes)
{
    const std::string text =
        "Spot read needs a calibration before continuing\n"
        "Place the instrument on its reflective white reference S/N 4711,\n"
        " and then hit any key to continue,\n"
        " or hit Esc or Q to abort: "
        "\nCalibration failed with 'Reference is too dark' (Instrument error)\n"
        "Hit any key to retry, or Esc or Q to abort: "
        "\nSet instrument sensor to calibration position,\n and then hit any key to continue,\n"
        " or hit Esc or Q to abort, or S to skip: "
        "\nCalibration complete\n" + kPrompt;
    const std::string expected =
        "1:Place the instrument on its reflective white reference S/N 4711;"
        "3:Calibration failed with 'Reference is too dark' (Instrument error);"
        "1:Set instrument sensor to calibration position;2:;0:;";
    EXPECT_EQ(describe(feed_whole(text)), expected);
    EXPECT_EQ(describe(feed_bytes(text)), expected);
}

TEST(SpotreadOutput, FailuresAndUnreadableAnswers)
{
    const struct {
        std::string text;
        std::string events;
    } cases[] = {
        {"\nSpot read failed due to misread (Strip read failed)\nHit Esc or Q to give up, any other key to retry: ",
         "4:Spot read failed due to misread (Strip read failed);"},
        {"Spectrum from 380.000 to 730.000 nm in 3 steps\n5, oops, 7\n" + kPrompt, "6:5, oops, 7;0:;"},
        {"Spectrum from somewhere\n" + kPrompt, "6:Spectrum from somewhere;0:;"},
        // Cut short by the next prompt.
        {"Spectrum from 380.000 to 730.000 nm in 3 steps\n5, 6\n" + kPrompt,
         "6:a spectrum cut short after 2 of 3 values: Place instrument on spot to be measured,;0:;"},
        {"Spectrum from 380.000 to 730.000 nm in 3 steps\n5, 6, 7, 8\n" + kPrompt, "6:5, 6, 7, 8;0:;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(feed_whole(c.text)), c.events) << c.text;
        EXPECT_EQ(describe(feed_bytes(c.text)), c.events) << c.text;
    }
}

TEST(SpotreadOutput, LastWordsAreThoseSinceThePrompt)
{
    SpotreadOutput o;
    o.feed(kPrompt + "\nSpot read failed due to communication problem.\nspotread: Error - Instrument read failed");
    EXPECT_EQ(o.last_words(), "Spot read failed due to communication problem. spotread: Error - Instrument read failed");
}

} // namespace
