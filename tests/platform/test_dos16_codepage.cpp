// The 16-bit edition's console code-page query: every road of the query (the
// same as in the 32-bit editions), made with the run time's direct interrupt
// call and the reply block in the program's own data, with no transfer
// buffer; and the stand-in's refusal to write outside the program's data.
#include <gtest/gtest.h>

#include <cstdint>

#include "codepage_roads.h"
#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"

namespace {

static_assert(vok::edition::sixteenBit, "these tests are for the 16-bit edition");

class CodePage16 : public ::testing::Test {
 protected:
  void SetUp() override {
    dosshim::answerCodePageFromLocale();
    dosshim::forgetReceivedInterrupts();
  }
  void TearDown() override { dosshim::answerCodePageFromLocale(); }
};

TEST_F(CodePage16, EveryRoadOfTheQuery) {
  for (const codepagetest::Road& r : codepagetest::kRoads) {
    dosshim::scriptCodePageAnswers(r.answers);
    dosshim::forgetReceivedInterrupts();
    EXPECT_EQ(query_con_codepage(), r.expected) << r.what;
    EXPECT_EQ(codepagetest::vectorsReceived(), r.vectors) << r.what;
  }
}

// The IOCTL names a block of the program's data in DS:DX, not the transfer
// buffer; carry is set in the registers handed to both interrupts.
TEST_F(CodePage16, RegistersAsHandedToEachInterrupt) {
  dosshim::scriptCodePageAnswers({false, 0, false, 0});
  EXPECT_EQ(query_con_codepage(), 437);
  auto got = dosshim::receivedInterrupts();
  ASSERT_EQ(got.size(), 2u);
  const RealModeRegisters& ioctl = got[0].regs;
  EXPECT_EQ(ioctl.eax, 0x440Cu);
  EXPECT_EQ(ioctl.ebx, 1u);
  EXPECT_EQ(ioctl.ecx, 0x036Au);
  EXPECT_NE(ioctl.flags & kCarryFlag, 0);
  const uint32_t linear = (static_cast<uint32_t>(ioctl.ds) << 4) + ioctl.edx;
  const uint32_t buffer = transferBufferAddress();
  EXPECT_FALSE(linear >= buffer && linear < buffer + transferBufferSize()) << "no transfer buffer";
  const RealModeRegisters& driver = got[1].regs;
  EXPECT_EQ(driver.eax, 0xAD02u);
  EXPECT_EQ(driver.ebx, 0xFFFEu);
  EXPECT_NE(driver.flags & kCarryFlag, 0);
}

// The reply is read out of the block the IOCTL wrote; a DOS that says yes
// but writes nothing leaves the 437 the block held before the call, not an
// earlier answer.
TEST_F(CodePage16, ReplyComesOutOfTheProgramsBlock) {
  dosshim::scriptCodePageAnswers({true, 850, false, 0});
  EXPECT_EQ(query_con_codepage(), 850);
  dosshim::CodePageAnswers silent{true, 852, false, 0};
  silent.ioctlWritesReply = false;
  dosshim::scriptCodePageAnswers(silent);
  EXPECT_EQ(query_con_codepage(), 437);
}

// A reply address that is no memory of the program is never written: the
// call fails with carry set (error 9), and an object's far pointer stays
// the same across calls.
TEST(DirectInterrupt, WritesOnlyIntoTheProgramsData) {
  dosshim::scriptCodePageAnswers({true, 850, false, 0});
  uint8_t block[4] = {};
  const FarAddress at = farAddressOf(block, sizeof block);
  EXPECT_EQ(farAddressOf(block, sizeof block).segment, at.segment);
  EXPECT_NE(at.offset, 0) << "the offset part is tested too";
  struct Case {
    const char* what;
    uint16_t segment, offset;
    bool written;
  };
  const Case cases[] = {
      {"the block itself", at.segment, at.offset, true},
      {"one byte too far on", at.segment, static_cast<uint16_t>(at.offset + 1), false},
      {"another segment", static_cast<uint16_t>(at.segment + 1), at.offset, false},
      {"the transfer buffer", static_cast<uint16_t>(transferBufferAddress() >> 4),
       static_cast<uint16_t>(transferBufferAddress() & 0xF), false},
  };
  for (const Case& c : cases) {
    RegisterPack regs{};
    regs.ax = 0x440C;
    regs.bx = 1;
    regs.cx = 0x036A;
    regs.ds = c.segment;
    regs.dx = c.offset;
    regs.flags = kCarryFlag;
    intr(0x21, &regs);
    EXPECT_EQ((regs.flags & kCarryFlag) == 0, c.written) << c.what;
    if (!c.written) {
      EXPECT_EQ(regs.ax, 9) << c.what;
    }
  }
  EXPECT_EQ(block[2] | (block[3] << 8), 850);
  dosshim::answerCodePageFromLocale();
}

}  // namespace
