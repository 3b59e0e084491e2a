// A controller line for transfer tests: the controller simulator on a pseudo-terminal linked as
// COM1 in a temporary startup folder, and a ControllerLink on port 0 (COM1).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "catalogue/param_set.h"
#include "catalogue/rules.h"
#include "controller_sim.h"
#include "link/transport.h"
#include "support/scratch_dir.h"

// The identity a simulated controller reports, decoded as the setting tool decodes it.
inline ConnectedModel IdentityOf(const sim::ControllerSpec& spec) {
    ConnectedModel model;
    const bool ok = DecodeIdentification("01WHO,OK," + sim::IdentificationText(spec), model);
    EXPECT_TRUE(ok) << spec.model;
    return model;
}

// A fresh set for the identity: the model chosen as in the model dialog, then the options.
inline ParamSet FreshSetFor(const ConnectedModel& identity) {
    ParamSet set;
    ChooseSeries(set, SeriesOf(identity.modelWord));
    EXPECT_TRUE(ChooseModel(set, identity.modelWord & 0xFF));
    ChangeOptions(set, identity.optionCode, identity.optionWord);
    return set;
}

class SimLineTest : public testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir_.string());
        sim::SimulatorOptions options;
        options.tickMs = 0;  // registers change only by requests and SetRegister
        simulator = std::make_unique<sim::Simulator>(options);
        simulator->SetInitialRegisters([this](const sim::ControllerSpec& spec) {
            if (seedAll) {
                std::vector<std::pair<int, int>> all;
                for (int i = 0; i < kParamCount; ++i)
                    all.emplace_back(DrParamTable[i].reg, *seedAll);
                return all;
            }
            const ConnectedModel id = IdentityOf(spec);
            return FactoryRegisters(id.modelWord, id.optionWord, id.optionCode);
        });
        std::string error;
        ASSERT_TRUE(simulator->Start((dir_ / "COM1").string(), &error)) << error;
        settings.TxDelay = 0;
        settings.RxWait = 10;
        serial = sio::MakeSystemSerialLibrary();
        link = std::make_unique<ControllerLink>(*serial, settings, linkMessages);
        ASSERT_EQ(link->OpenCommPort(), 1);
    }

    void TearDown() override {
        link.reset();
        simulator->Stop();
    }

    ConnectedModel AddController(int address, const char* model, int typeCode, unsigned bits) {
        const sim::ControllerSpec spec{address, model, typeCode, bits};
        EXPECT_TRUE(simulator->AddController(spec));
        return IdentityOf(spec);
    }

    // Requests of `address` that start with the command (after the two address digits).
    std::vector<std::string> RequestsOf(int address, const std::string& command) const {
        std::vector<std::string> out;
        for (const std::string& r : simulator->Requests(address)) {
            if (r.size() >= 5 && r.substr(2, 3) == command)
                out.push_back(r);
        }
        return out;
    }

    // When set, every register of the catalogue starts at this value instead of the factory
    // settings (to see which registers a download writes).
    std::optional<int> seedAll;
    std::unique_ptr<sim::Simulator> simulator;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    std::unique_ptr<sio::SerialLibrary> serial;
    std::unique_ptr<ControllerLink> link;

  private:
    ScratchDir scratch_;
    std::filesystem::path dir_ = scratch_.Path();
};
