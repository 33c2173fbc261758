object A: TMeldung
end
