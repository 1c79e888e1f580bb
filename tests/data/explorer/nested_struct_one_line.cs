// Geometry records.
public struct Outer
{
    public int Width;
    public struct Inner { }
    // struct Commented
    public int Height;
}

public struct Next
{
    public int Depth;
}
