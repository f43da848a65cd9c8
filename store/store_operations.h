#pragma once
// The store's work for each operation of the driver entry, grouped by the
// unit that does it. Each returns 0 or the error of the operation and leaves
// its results in the call.

#include "drivers/driver.h"
#include "store/store_state.h"

namespace norvane::store {

using drivers::DriverCall;
using drivers::FileDeclaration;

// store_open.cpp: tables as a whole.
int OpenTable(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int CreateTable(FileDeclaration& file, KeelbaseFileState& state);
int CloseTable(KeelbaseFileState& state);
int EmptyTable(KeelbaseFileState& state);
int RemoveTable(FileDeclaration& file, KeelbaseFileState& state);

// store_copy.cpp: COPY and RENAME (`rename`) to the name the call gives.
int CopyTable(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call, bool rename);

// store_updates.cpp: records added, changed and deleted.
int AddRecord(FileDeclaration& file, KeelbaseFileState& state, bool appending);
int PutRecord(FileDeclaration& file, KeelbaseFileState& state);
int PutRecordAt(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int DeleteRecord(KeelbaseFileState& state);

// store_reads.cpp: reading a record, direct reads, positions and duplicates.
// TakeRecord is the read every operation shares: it releases a held record,
// holds the new one when asked, and fills the record buffer and memos;
// `missing` is the error when the record does not exist.
int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing);
// The same with the record's item as the caller found it in this access, so
// that it is not searched again.
int TakeRecord(FileDeclaration& file, KeelbaseFileState& state, RecordNumber record, int missing,
               Item found);
int GetByKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int GetByPointer(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int RegetFile(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int RegetKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int PositionFile(KeelbaseFileState& state, DriverCall& call);
int PositionKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int Duplicate(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int DuplicateKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
void ReleaseHeld(KeelbaseFileState& state);
// The record a pointer argument names: none for 0, a negative number or one
// beyond the 32 bits of a record number.
std::optional<RecordNumber> PointedRecord(std::int64_t pointer);

// store_sequences.cpp: SET..., RESET..., NEXT, PREVIOUS, SKIP, EOF, BOF.
int StartSequence(drivers::Operation operation, FileDeclaration& file, KeelbaseFileState& state,
                  DriverCall& call);
// NEXT and PREVIOUS; given drivers::kReadWithPosition they answer the
// record's position in the sequence's order (as POSITIONkey or POSITIONfile).
int ReadInSequence(FileDeclaration& file, KeelbaseFileState& state, bool backward, DriverCall& call);
int SkipInSequence(KeelbaseFileState& state, DriverCall& call);
int SequenceEnds(KeelbaseFileState& state, DriverCall& call, bool backward);
int SavePosition(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int RestorePosition(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int FreePosition(KeelbaseFileState& state, DriverCall& call);

// store_blobs.cpp: BLOB contents (memo numbers from 1 over all memos).
int BlobSize(KeelbaseFileState& state, DriverCall& call);
int BlobYield(KeelbaseFileState& state, DriverCall& call);
int BlobTake(KeelbaseFileState& state, DriverCall& call);
int SetBlobProperty(KeelbaseFileState& state, DriverCall& call);
int GetBlobProperty(KeelbaseFileState& state, DriverCall& call);

// store_send.cpp: the SEND options (TCF, FULLBUILD, FLAGS, PNM=).
int Send(KeelbaseFileState& state, DriverCall& call);

// store_properties.cpp: GET_PROPERTY, SET_PROPERTY and GETPROPERTYkey.
int GetProperty(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int SetProperty(KeelbaseFileState& state, DriverCall& call);
int GetKeyProperty(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);

// store_build.cpp: key builds.
int BuildKey(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call);
int BuildFile(FileDeclaration& file, KeelbaseFileState& state, bool pack);

// store_dynamic_index.cpp: BUILDdyn and BUILDdynfilter (`filtered`).
int BuildDynamicIndex(FileDeclaration& file, KeelbaseFileState& state, DriverCall& call,
                      bool filtered);

}  // namespace norvane::store
