// CStateData: the record of one state, a plain value holder whose indexed reads test their
// bounds. Filled on the loading thread, then only read once its STATE_READY is posted.
#include "data/format/IStateData.h"

#include "simple/UnknownImpl.h"

#include <vector>

namespace
{

struct SPoint
{
    int x;
    int y;
};

struct STriangle
{
    int first;
    int second;
    int third;
};

// Shared by the indexed getters. With three entries, 0 to 2 pass while -1 and 3 fail; an empty
// list fails every index. The sign is tested before the cast to an unsigned type.
template <class T>
bool InRange(const std::vector<T>& list, int index)
{
    return index >= 0 && (size_t)index < list.size();
}

// One object behind both interfaces: the readers fill it through IStateData_Internal, and the list
// holds it as IStateData. Neither interface derives from the other, so going across takes a
// dynamic_cast. The IUnknown methods are left to CUnknownImplT, so only that wrapper can be
// created.
class CStateData : public IStateData, public IStateData_Internal
{
public:
    explicit CStateData(const char* name) : m_name(name) {}

    // IStateData
    void GetName(std::string& name) override { name = m_name; }
    void GetVotes(int& votes) override { votes = m_votes; }
    void GetDemocratPercent(int& percent) override { percent = m_democratPercent; }
    void GetRepublicanPercent(int& percent) override { percent = m_republicanPercent; }
    void GetSource(std::string& source) override { source = m_source; }
    void GetPointCount(int& count) override { count = (int)m_points.size(); }
    // On false x and y are left as they were, so a caller must test the result before using them;
    // the other indexed getters do the same.
    bool GetPoint(int index, int& x, int& y) override
    {
        if (!InRange(m_points, index))
            return false;
        x = m_points[(size_t)index].x;
        y = m_points[(size_t)index].y;
        return true;
    }
    void GetTriangleCount(int& count) override { count = (int)m_triangles.size(); }
    bool GetTriangle(int index, int& first, int& second, int& third) override
    {
        if (!InRange(m_triangles, index))
            return false;
        const STriangle& triangle = m_triangles[(size_t)index];
        first = triangle.first;
        second = triangle.second;
        third = triangle.third;
        return true;
    }
    void GetTexPointCount(int& count) override { count = (int)m_texPoints.size(); }
    bool GetTexPoint(int index, int& x, int& y) override
    {
        if (!InRange(m_texPoints, index))
            return false;
        x = m_texPoints[(size_t)index].x;
        y = m_texPoints[(size_t)index].y;
        return true;
    }
    // Both sizes are written even when the result is false. ReadGeometry sets each from an
    // attribute of its own, so one may be missing: a width of 256 without a height gives 256, 0
    // and false.
    bool GetTexDetail(int& width, int& height) override
    {
        width = m_texWidth;
        height = m_texHeight;
        return m_texWidth != 0 && m_texHeight != 0;
    }
    // GetDistricts sizes its vector by this count and ignores GetDistrict's result, so the two
    // must agree.
    void GetDistrictCount(int& count) override { count = (int)m_districts.size(); }
    bool GetDistrict(int index, SDistrict& district) override
    {
        if (!InRange(m_districts, index))
            return false;
        district = m_districts[(size_t)index];
        return true;
    }

    // IStateData_Internal
    void AddPoint(int x, int y) override { m_points.push_back({x, y}); }
    void AddTexPoint(int x, int y) override { m_texPoints.push_back({x, y}); }
    void SetTexWidth(int width) override { m_texWidth = width; }
    void SetTexHeight(int height) override { m_texHeight = height; }
    void AddTriangle(int first, int second, int third) override { m_triangles.push_back({first, second, third}); }
    void SetVotes(int votes) override { m_votes = votes; }
    void SetDemocratPercent(int percent) override { m_democratPercent = percent; }
    void SetRepublicanPercent(int percent) override { m_republicanPercent = percent; }
    // A std::string must not be assigned a null pointer, so null is stored as an empty source.
    void SetSource(const char* source) override { m_source = source ? source : ""; }
    void AddDistrict(const SDistrict& district) override { m_districts.push_back(district); }

private:
    std::string m_name;
    std::string m_source;
    // The figures stay 0 when the document lacks the attribute, so a reader of the record cannot
    // tell a missing value from a 0.
    int m_democratPercent = 0;
    int m_republicanPercent = 0;
    int m_votes = 0;
    int m_texHeight = 0;
    int m_texWidth = 0;
    std::vector<SPoint> m_points;
    std::vector<SPoint> m_texPoints;
    std::vector<STriangle> m_triangles;
    std::vector<SDistrict> m_districts;
};

} // namespace

HRESULT CreateStateData(const char* name, IStateData_Internal** state)
{
    // Tested before the allocation, so a null out pointer leaves nothing to free.
    if (!state)
        return E_POINTER;
    IStateData_Internal* record = new CUnknownImplT<CStateData>(name ? name : "");
    // This is the one reference the caller receives and must release; ReadPollDocument takes it
    // into a CRefPtr through Receive.
    record->AddRef();
    *state = record;
    return S_OK;
}
