#ifndef CORE_STAGE_H_
#define CORE_STAGE_H_

namespace core {

// Every stage marker of TLM-IBBS, in one list. A flow sets the marker right
// before the step named; the error exit shows it as "ERROR:" and the three
// digits, so a sysop can tell which step failed. A marker stays in force
// until the next one is set, also over the steps after it that have none.
//
// The numbers are what sysops and their batch logs know: never renumber a
// marker. 034 and 035 have never been used; a new step takes
// kNextFreeStage, which then moves on.
enum class Stage : int {
  // Load configuration.
  kReadConfiguration = 1,  // open and read TLM-IBBS.CFG
  kOpenLog = 2,  // open the activity log; also the banner, -IBBSIN's listing
                 // and list reading, and -RESET
  // Node outbound.
  kOpenScratchPacket = 3,  // TLM-IBBS.TMP, emptied
  kCopyExport = 4,         // TOLM.IBT into the scratch packet; sequence number,
                           // packet name, route-to address
  kTestNodeSendFlag = 13,  // TOLM.PLK and TOLM.IBT present?
  kHandNodePacket = 14,    // to the netmail writer
  // Node inbound.
  kOpenReceivedPacket = 5,  // a packet in the inbound
  kTakeTopTen = 6,          // its records 1-11 into TOP-IBBS.DAT
  // Co-ordinator inbound.
  kSearchNodeList = 7,           // TLM-NODE.DAT for the packet's sender
  kOpenSendersPacket = 8,        // the packet file
  kReadSendersPacket = 10,       // the packet read whole; TOLM.PLK written
  kLookUpSender = 9,             // the sender's slot in TLM-IBBS.IDX
  kOpenSendersPacketAgain = 11,  // folded into kReadSendersPacket: the
                                 // packet is read once; not set any more
  kFileSendersPacket = 12,       // scores into TLM-IBBS.DAT, status into .PKS
  // Co-ordinator outbound.
  kTestHubSendFlag = 15,  // TOLM.PLK and TOLM.IBT present?
  kOpenHubScratch = 16,   // TLM-IBBS.TMP for the own export
  kCopyHubExport = 17,    // TOLM.IBT into it
  kLookUpOwnSlot = 18,    // the own BBS in TLM-IBBS.IDX
  kReopenHubScratch = 19,
  kFileOwnScores = 20,      // the own ten scores into TLM-IBBS.DAT
  kRankDatabase = 21,       // the top-ten from TLM-IBBS.DAT
  kOpenNodeList = 22,       // TLM-NODE.DAT; per node: sequence number, name
  kHandNodesPacket = 23,    // one node's packet to the netmail writer
  kOpenTopTenScratch = 24,  // the scratch packet holding the top-ten
  kReplaceOwnTopTen = 25,   // TOP-IBBS.DAT in the own game directory
  kWriteTopTen = 26,        // top-ten and all-time high; TLM-IBBS.GHS
  // Netmail writer.
  kOpenScratchForCopy = 27,
  kWritePacketFile = 28,     // the packet file in the data directory
  kWriteMessageHeader = 29,  // the message file and its header
  kWriteMessageBody = 30,    // the body; the message published
  // Directory listing: the free message number.
  kBuildDirlistCommand = 31,
  kRunDirlist = 32,
  kReadFreeNumber = 33,  // read and delete SCANOUT.DAT
  // Nodelist compiler (setup).
  kOpenNodeFiles = 36,    // TLM-NODE.DAT, an old one deleted; TLM-NODE.LST
  kCompileNodeList = 37,  // TLM-NODE.LST into TLM-NODE.DAT
};

// The number a new step takes.
inline constexpr int kNextFreeStage = 38;

}  // namespace core

#endif  // CORE_STAGE_H_
