// What one successful snap found: the tool, the entities involved (polylines
// with the vertex or segment index, their "section"; arcs with the part of
// the arc, an enum_ZemArcPart), and the position.
//
// A result never owns what it points to. It is null exactly when it names no
// tool. Accessors answer null or -1 for a bad index and never raise.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/export.h"

class CZemBaseSnapTool;
class CZemPaintProxy;

namespace zem {
class ResultFill;
}

class ZEMSNAP_API CZemSnapResult {
public:
    CZemSnapResult();  // null: no tool, no entities, position (0, 0)
    virtual ~CZemSnapResult();
    // Copies are made by assignment only.
    CZemSnapResult(const CZemSnapResult&) = delete;
    // Makes this result a copy of the other, arcs included; both then point at
    // the same entities. Self-assignment leaves it unchanged.
    CZemSnapResult& operator=(const CZemSnapResult& other);

    int SetBaseSnapTool(CZemBaseSnapTool* pTool);  // always 1; null makes the result null
    CZemBaseSnapTool* GetBaseSnapTool() const;

    // Appends the pointer (a null one too); returns the point count before.
    int AppendPoint(CZemSnapBasePoint* pPoint);
    // Appends the line and, in step, its section; returns the index of the
    // new section entry.
    int AppendLine(CZemSnapBaseLine* pLine, long lSection);
    // Appends the arc and, in step, its part (an enum_ZemArcPart); returns the
    // index of the new entry.
    int AppendArc(CZemSnapBaseArc* pArc, long lPart);

    int GetPointCount() const;
    int GetLineCount() const;
    int GetArcCount() const;
    CZemSnapBasePoint* GetSnapPoint(int nIndex) const;  // null outside 0..count-1
    CZemSnapBaseLine* GetSnapLine(int nIndex) const;    // null outside 0..count-1
    long GetSnapLineSection(int nIndex) const;          // -1 outside 0..count-1
    CZemSnapBaseArc* GetSnapArc(int nIndex) const;      // null outside 0..count-1
    long GetSnapArcPart(int nIndex) const;              // -1 outside 0..count-1

    // Copies the point in and returns 1; a null pointer returns 0 and changes nothing.
    int SetPosition(const D_DOT* pDot);
    // The stored position; valid while the result lives, writable.
    D_DOT* GetPosition();
    const D_DOT* GetPosition() const;

    void SetNull();  // back to the state of a new result, storage released (arcs too)
    int IsNull() const;

    // The type by the exact runtime class of the tool (derived host classes
    // give SNAPTYPE_NONE).
    enum_ZemSnapType GetSnapType() const;

    // Repaints through the tool's OnPaintResult and returns its value; 0 with
    // no tool or no proxy, calling nothing.
    int Paint(CZemPaintProxy* pProxy);

protected:
    CZemBaseSnapTool* m_pSnapTool;                                          // not owned
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBasePoint*> m_arrSnapPoint;  // not owned
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBaseLine*> m_arrSnapLine;    // not owned
    zem::CArray<long, const long&> m_arrLineSection;                        // one per line
    D_DOT m_dotPosition;
    zem::CTypedPtrArray<zem::CObArray, CZemSnapBaseArc*> m_arrSnapArc;  // not owned
    zem::CArray<long, const long&> m_arrArcPart;                        // one per arc

private:
    friend class zem::ResultFill;  // a tool's fill, all or nothing
};
