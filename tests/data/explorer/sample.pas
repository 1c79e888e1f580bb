unit Shapes;

interface

uses
  Classes, SysUtils;

const
  MaxShapes = 100;
  DefaultName = 'shape';

type
  TShapeKind = (skCircle, skSquare);

  TPoint2 = record
    X, Y: Double;
  end;

  TShape = class(TObject)
  private
    FName: string;
    FKind: TShapeKind;
  protected
    procedure Changed; virtual;
  published
    constructor Create(const AName: string);
    destructor Destroy; override;
    function Area: Double; virtual;
    property Name: string read FName;
  end;

var
  ShapeCount: Integer;

implementation

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
end;

function TShape.Area: Double;
var
  Scale: Double;
begin
  Scale := 1.0;
  try
    Result := Scale * 2;
  finally
    Changed;
  end;
end;

procedure TShape.Changed;
begin
end;

procedure RegisterShape(AShape: TShape;
  AKind: TShapeKind);

  procedure Log(const S: string);
  begin
    WriteLn(S);
  end;

begin
  Inc(ShapeCount);
  Log(AShape.Name);
end;

end.
